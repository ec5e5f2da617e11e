/*
 * Drives the behavior tree runtime with a small test agent and checks the status of its steps
 * together with the calls made on the agent. A test writes or picks an XML tree, makes a pet load
 * it by name through the shared Workspace, and steps it with btexec(). The pet's methods append to
 * its trace, so the trace gives the order in which nodes ran. TestLoader declares the pet's
 * members to the workspace when they are first needed. Workspace state outlives a test, which is
 * why the fixture cleans it up on both sides.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/bt/Agent.h"
#include "engine/bt/Workspace.h"
#include "resource_test_support.h"

using engine::bt::Agent;
using engine::bt::AgentType;
using engine::bt::Status;
using engine::bt::Value;
using engine::bt::Workspace;

namespace {

// The agent under test. Its defaults matter to the tables below: it is not hungry, so a check of
// isHungry fails, and its age is 1.
class TestPet : public Agent {
public:
    const char* getClassTypeName() const override { return "TestPet"; }

    bool isHungry() { return hungry; }
    int catAge() { return age; }
    // An animation-like action: true while it plays, false on its last call.
    bool play(std::string name) {
        trace.push_back(name);
        if (++calls[name] < callsPerAction) return true;
        calls[name] = 0;
        return false;
    }
    void feed() {
        hungry = false;
        trace.push_back("fed");
    }
    void note(std::string text) { trace.push_back(text); }
    // Returns a Status directly, so a tree can use the result without mapping true and false.
    Status getPlayAnimState(bool playing) { return playing ? Status::RUNNING : Status::SUCCESS; }
    // Fires an event from inside a step.
    bool poke() {
        trace.push_back("poke");
        return fireEvent("event_action_int_int", 3, 0);
    }

    bool hungry = false;
    int age = 1;
    bool isActionAnimPlaying = false;
    int callsPerAction = 3;
    std::vector<std::string> trace;
    std::map<std::string, int> calls;
};

// Declares TestPet and its instance names to the workspace. The two counters let a test see when
// the workspace loads and unloads it.
class TestLoader : public engine::bt::Loader {
public:
    bool load() override {
        ++loads;
        Workspace* ws = Workspace::getInstance();
        AgentType* type = ws->registerType("TestPet", "Agent");
        // The names given here are the ones that trees use in "Self.name". The template arguments
        // of addEvent fix the number and types of the parameters, against which trees and
        // fireEvent() calls are checked.
        type->addProperty("isActionAnimPlaying", &TestPet::isActionAnimPlaying)
            .addMethod("isHungry", &TestPet::isHungry)
            .addMethod("catAge", &TestPet::catAge)
            .addMethod("play", &TestPet::play)
            .addMethod("feed", &TestPet::feed)
            .addMethod("note", &TestPet::note)
            .addMethod("getPlayAnimState", &TestPet::getPlayAnimState)
            .addMethod("poke", &TestPet::poke)
            .addEvent<int, int>("event_action_int_int");
        // Declares "Self" only if that name is not registered yet.
        if (!ws->isInstanceNameRegistered("Self")) ws->registerInstanceName("Self", "TestPet");
        ws->registerInstanceName("Buddy", "TestPet");
        return true;
    }
    bool unLoad() override {
        ++unloads;
        Workspace* ws = Workspace::getInstance();
        // Takes back what load() declared, so that load() can run again after a cleanup.
        ws->unregisterType("TestPet");
        ws->unregisterInstanceName("Self");
        ws->unregisterInstanceName("Buddy");
        return true;
    }
    int loads = 0;
    int unloads = 0;
};

// One character per status lets a run of steps be compared as a short string such as "RRSR".
char letter(Status s) {
    switch (s) {
        case Status::SUCCESS:
            return 'S';
        case Status::FAILURE:
            return 'F';
        case Status::RUNNING:
            return 'R';
        case Status::INVALID:
            return 'I';
    }
    // Reached only for a value outside the enumerators.
    return '?';
}

// Joins with single spaces and puts none in front: {"a", "p"} gives "a p", and an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

class BehaviorTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleanup comes first because it also clears the file path, which is set last here.
        ws->cleanup();
        Workspace::installLoader(&loader);
        ws->setFilePath(std::string(GAME_FIXTURES_DIR) + "/engine/bt");
    }
    void TearDown() override {
        // The fixture owns the pets from newPet() and destroys them while their type is still
        // declared. The cleanup then calls the loader's unLoad(), so the loader is uninstalled
        // only after that; it is a member of this fixture and must not stay installed beyond it.
        for (TestPet* pet : pets) Agent::destroy(pet);
        ws->cleanup();
        Workspace::uninstallLoader(&loader);
    }

    TestPet* newPet() {
        pets.push_back(Agent::create<TestPet>());
        return pets.back();
    }
    // Steps the pet n times; the statuses as letters.
    std::string steps(TestPet* pet, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += letter(pet->btexec());
        return out;
    }
    // Writes a tree file into a temporary folder and points the workspace there.
    void writeTree(const std::string& name, const std::string& xml) {
        // The file name without its extension is the name under which the tree is loaded. A test
        // that writes the same name again calls unloadTrees() so that the new text is read.
        sandbox.writable.write("trees/" + name + ".xml", xml);
        ws->setFilePath(sandbox.writable.path() + "trees");
    }

    // The one workspace of the process, shared by the tests.
    Workspace* ws = Workspace::getInstance();
    TestLoader loader;
    resource_test::FileSandbox sandbox;
    std::vector<TestPet*> pets;
};

TEST_F(BehaviorTreeTest, EventInterruptsTheTreeAndItsHandlerRuns) {
    TestPet* pet = newPet();
    ASSERT_TRUE(pet->loadTree("PetBT"));
    ASSERT_TRUE(pet->setCurrentTree("PetBT"));
    EXPECT_EQ(pet->getCurrentTreeName(), "PetBT");

    EXPECT_EQ(steps(pet, 4), "RRRS");  // idle plays 3 steps, then one waited frame
    EXPECT_EQ(joined(pet->trace), "idle idle idle");

    pet->trace.clear();
    // Makes the tree choose begging over idling on its next pass.
    pet->hungry = true;
    EXPECT_EQ(steps(pet, 2), "RR");
    // Begging has had two of its three calls when the event arrives. The handler then takes over:
    // three calls of eating, with feed() in the last of those steps.
    EXPECT_TRUE(pet->fireEvent("event_action_int_int", 2, 0));  // feed: interrupts the begging
    EXPECT_EQ(steps(pet, 3), "RRS");
    EXPECT_EQ(joined(pet->trace), "beg beg eat eat eat fed");
    EXPECT_FALSE(pet->hungry);

    pet->trace.clear();
    EXPECT_EQ(steps(pet, 1), "R");                              // back at the root: idle again
    // The event's arguments are copied into the locals "kind" and "arg" by the fireEvent() call
    // itself; they can be read before the next step.
    EXPECT_TRUE(pet->fireEvent("event_action_int_int", 3, 7));  // any other kind: a stroke
    EXPECT_EQ(pet->getLocal("kind"), Value(3));
    EXPECT_EQ(pet->getLocal("arg"), Value(7));
    // Three steps of stroking finish the handler, and the fourth is already back in the main tree.
    EXPECT_EQ(steps(pet, 4), "RRSR");
    EXPECT_EQ(joined(pet->trace), "idle stroke stroke stroke idle");
}

TEST_F(BehaviorTreeTest, NodesStepByStep) {
    // One small tree per case, given by its root node. In the case of the resumed action, step 1
    // notes "a" and starts "p" (R), step 2 calls only "p" (R), step 3 gets its final false (S),
    // and step 4 starts over with "a". That makes "RRSR" and "a p p p a p".
    struct Case {
        const char* name;
        const char* root;
        // One step more than a full run in several cases, to show that a finished tree starts
        // again from its root.
        int steps;
        const char* statuses;
        // Shows what the statuses alone cannot. In the parallel that needs all successes, "n"
        // succeeds in step 1 and is not called again while "p" runs on, hence "p n p p" for the
        // first three steps.
        const char* trace;
    } cases[] = {
        {"sequence stops at a failure",
         "<sequence><action call=\"Self.note('a')\"/><condition check=\"Self.isHungry\"/>"
         "<action call=\"Self.note('b')\"/></sequence>",
         2, "FF", "a a"},
        {"selector stops at a success",
         "<selector><condition check=\"Self.isHungry()\"/><action call=\"Self.note('x')\"/>"
         "<action call=\"Self.note('y')\"/></selector>",
         2, "SS", "x x"},
        {"running action resumes where it was",
         "<sequence><action call=\"Self.note('a')\"/>"
         "<action call=\"Self.play('p')\" onTrue=\"running\" onFalse=\"success\"/></sequence>",
         4, "RRSR", "a p p p a p"},
        {"wait for frames",
         "<sequence><action call=\"Self.note('a')\"/><waitFrames frames=\"2\"/><action "
         "call=\"Self.note('b')\"/>"
         "</sequence>",
         4, "RRSR", "a b a"},
        {"wait for no frames", "<waitFrames frames=\"0\"/>", 2, "SS", ""},
        {"parallel needs all successes",
         "<parallel><action call=\"Self.play('p')\" onTrue=\"running\" onFalse=\"success\"/>"
         "<action call=\"Self.note('n')\"/></parallel>",
         4, "RRSR", "p n p p p n"},
        {"parallel with one success",
         "<parallel success=\"one\"><action call=\"Self.play('p')\" onTrue=\"running\" onFalse=\"success\"/>"
         "<action call=\"Self.note('n')\"/></parallel>",
         2, "SS", "p n p n"},
        {"parallel fails on one failure",
         "<parallel><action call=\"Self.play('p')\" onTrue=\"running\"/><condition check=\"Self.isHungry\"/>"
         "</parallel>",
         1, "F", "p"},
        {"parallel fails when all fail",
         "<parallel failure=\"all\"><condition check=\"Self.isHungry\"/>"
         "<action call=\"Self.play('p')\" onTrue=\"running\" onFalse=\"failure\"/></parallel>",
         3, "RRF", "p p p"},
        {"loop counts passes, one per step", "<loop count=\"3\"><action call=\"Self.note('l')\"/></loop>", 4,
         "RRSR", "l l l l"},
        {"loop stops on a failure", "<loop><condition check=\"Self.isHungry\"/></loop>", 2, "FF", ""},
        {"comparisons",
         "<sequence><condition left=\"Self.catAge()\" op=\"ge\" right=\"1\"/>"
         "<condition left=\"Self.catAge\" op=\"&lt;\" right=\"1.5\"/>"
         "<condition left=\"'a'\" op=\"!=\" right=\"'b'\"/><condition left=\"$n\" op=\"==\" right=\"0\"/>"
         "<action call=\"Self.note('ok')\"/></sequence>",
         1, "S", "ok"},
        {"status results and arguments from members",
         "<sequence><action call=\"Self.getPlayAnimState(Self.isActionAnimPlaying)\"/>"
         "<action call=\"Self.getPlayAnimState(true)\"/></sequence>",
         2, "RR", ""},
        {"an action's result into a local",
         "<sequence><action call=\"Self.catAge()\" assign=\"$n\"/><condition left=\"$n\" op=\"==\" "
         "right=\"1\"/>"
         "<action call=\"Self.note('one')\"/></sequence>",
         1, "S", "one"},
        {"bool results mapped",
         "<selector><action call=\"Self.isHungry()\" onFalse=\"running\"/><action "
         "call=\"Self.note('never')\"/>"
         "</selector>",
         2, "RR", ""},
    };
    for (const auto& c : cases) {
        // Wraps the root in a tree with an int local "n" that starts at 0, which the cases with
        // "$n" read or assign.
        writeTree("Case",
                  std::string("<tree agent=\"TestPet\"><local name=\"n\" type=\"int\" value=\"0\"/>") +
                      c.root + "</tree>");
        // The cases share one file name, so the tree of the case before has to be dropped.
        ws->unloadTrees();
        // A new pet per case starts with an empty trace and fresh call counts.
        TestPet* pet = newPet();
        ASSERT_TRUE(pet->setCurrentTree("Case")) << c.name;
        EXPECT_EQ(steps(pet, c.steps), c.statuses) << c.name;
        EXPECT_EQ(joined(pet->trace), c.trace) << c.name;
    }
}

// A faulty tree is refused when it is loaded, not when the bad node is reached, and the log names
// the cause.
TEST_F(BehaviorTreeTest, BadTreesAreRefused) {
    struct Case {
        const char* name;
        const char* xml;
        // A part of the message that identifies the cause, so a refusal for some other reason does
        // not pass.
        const char* logged;
    } cases[] = {
        {"not XML", "<tree agent=\"TestPet\"><sequence>", "not XML"},
        {"not a tree", "<forest/>", "<tree>"},
        {"other tree name", "<tree name=\"Other\" agent=\"TestPet\"><sequence/></tree>", "Other"},
        {"unknown agent type", "<tree agent=\"Dog\"><sequence/></tree>", "Dog"},
        {"no root", "<tree agent=\"TestPet\"/>", "no root"},
        {"two roots", "<tree agent=\"TestPet\"><sequence/><selector/></tree>", "one root"},
        {"unknown node", "<tree agent=\"TestPet\"><jump/></tree>", "unknown node"},
        {"unknown member", "<tree agent=\"TestPet\"><action call=\"Self.fly()\"/></tree>", "fly"},
        {"argument type", "<tree agent=\"TestPet\"><action call=\"Self.play(3)\"/></tree>", "argument 1"},
        {"argument count", "<tree agent=\"TestPet\"><action call=\"Self.play()\"/></tree>", "takes 1"},
        {"unknown local", "<tree agent=\"TestPet\"><condition left=\"$x\" op=\"==\" right=\"1\"/></tree>",
         "$x"},
        {"unknown instance", "<tree agent=\"TestPet\"><action call=\"Rex.note('a')\"/></tree>", "Rex"},
        {"check of a number", "<tree agent=\"TestPet\"><condition check=\"Self.catAge\"/></tree>",
         "not a bool"},
        {"text ordered", "<tree agent=\"TestPet\"><condition left=\"'a'\" op=\"lt\" right=\"'b'\"/></tree>",
         "cannot compare"},
        {"event of no type", "<tree agent=\"TestPet\"><event name=\"boom\"/><sequence/></tree>", "boom"},
        {"event parameter count",
         "<tree agent=\"TestPet\"><local name=\"n\" type=\"int\"/><event name=\"event_action_int_int\" "
         "params=\"$n\"/><sequence/></tree>",
         "2 parameters"},
        {"loop of two", "<tree agent=\"TestPet\"><loop><sequence/><sequence/></loop></tree>", "one child"},
    };
    for (const auto& c : cases) {
        writeTree("Bad", c.xml);
        ws->unloadTrees();
        TestPet* pet = newPet();
        // Created anew in each pass, so a message from an earlier case cannot satisfy this one.
        engine::LogCapture capture;
        EXPECT_FALSE(pet->loadTree("Bad")) << c.name;
        EXPECT_TRUE(capture.contains(c.logged)) << c.name << ": " << joined(capture.lines());
        // Without a tree a step does nothing but report INVALID.
        EXPECT_EQ(pet->btexec(), Status::INVALID) << c.name;
    }
    // A missing file is reported by its file name, here through setCurrentTree(), which loads the
    // tree itself.
    engine::LogCapture capture;
    EXPECT_FALSE(newPet()->setCurrentTree("Missing"));
    EXPECT_TRUE(capture.contains("Missing.xml"));
}

TEST_F(BehaviorTreeTest, EventsAreCheckedAndDeferredDuringAStep) {
    // An event parameter needs a place to go, such as a local or a property; a bare word is
    // neither.
    writeTree(
        "Poke",
        "<tree agent=\"TestPet\"><local name=\"kind\" type=\"int\" value=\"0\"/>"
        "<event name=\"event_action_int_int\" params=\"$kind _ignored\"/>"
        "<sequence><action call=\"Self.poke()\"/><action call=\"Self.note('after')\"/></sequence></tree>");
    TestPet* pet = newPet();
    engine::LogCapture badParam;
    EXPECT_FALSE(pet->setCurrentTree("Poke"));  // "_ignored" is no operand
    EXPECT_TRUE(badParam.contains("_ignored"));

    writeTree(
        "Poke",
        "<tree agent=\"TestPet\"><local name=\"kind\" type=\"int\" value=\"0\"/>"
        "<event name=\"event_action_int_int\" params=\"$kind, Self.isActionAnimPlaying\">"
        "<action call=\"Self.note('handled')\"/></event>"
        "<sequence><action call=\"Self.poke()\"/><action call=\"Self.note('after')\"/></sequence></tree>");
    ws->unloadTrees();
    engine::LogCapture typeMismatch;
    // The types are compared when the tree is loaded, before any event is fired. The comma between
    // the targets is accepted as well as the space used elsewhere.
    EXPECT_FALSE(newPet()->setCurrentTree("Poke"));  // an int parameter into a bool property
    EXPECT_TRUE(typeMismatch.contains("parameter 2"));

    writeTree(
        "Poke",
        "<tree agent=\"TestPet\"><local name=\"kind\" type=\"int\" value=\"0\"/>"
        "<event name=\"event_action_int_int\" params=\"$kind $kind\"><action call=\"Self.note('handled')\"/>"
        "</event>"
        "<sequence><action call=\"Self.poke()\"/><action call=\"Self.note('after')\"/></sequence></tree>");
    ws->unloadTrees();
    TestPet* poker = newPet();
    ASSERT_TRUE(poker->setCurrentTree("Poke"));
    // The event fired by poke() waits for the end of the step, which finishes undisturbed.
    EXPECT_EQ(steps(poker, 3), "SSS");
    EXPECT_EQ(joined(poker->trace), "poke after handled poke after");
    // poke() sends 3 and 0. Both go into "kind" in order, so the second value remains.
    EXPECT_EQ(poker->getLocal("kind"), Value(0));  // the second parameter went into the same local

    engine::LogCapture capture;
    // Three refusals: an event never declared, one argument too few, and a text where an int is
    // declared.
    EXPECT_FALSE(poker->fireEvent("event_other", 1, 2));
    EXPECT_FALSE(poker->fireEvent("event_action_int_int", 1));
    EXPECT_FALSE(poker->fireEvent("event_action_int_int", 1, std::string("two")));
    EXPECT_TRUE(capture.contains("event_other"));

    writeTree("Plain", "<tree agent=\"TestPet\"><action call=\"Self.note('x')\"/></tree>");
    TestPet* plain = newPet();
    ASSERT_TRUE(plain->setCurrentTree("Plain"));
    EXPECT_FALSE(plain->fireEvent("event_action_int_int", 1, 2));  // no handler in this tree
    // The refused event leaves the tree undisturbed.
    EXPECT_EQ(steps(plain, 1), "S");
}

TEST_F(BehaviorTreeTest, InstancesBindAndUnbind) {
    writeTree("Friend",
              "<tree><action call=\"Buddy.note('hi')\"/></tree>");  // the agent type is that of "Self"
    // Stays bound to no "Buddy" at first: the name is declared, so the tree loads, but nothing
    // stands behind it when the action runs.
    TestPet* pet = newPet();
    ASSERT_TRUE(pet->setCurrentTree("Friend"));
    engine::LogCapture capture;
    EXPECT_EQ(steps(pet, 1), "F");  // nobody bound as "Buddy"
    EXPECT_TRUE(capture.contains("Buddy"));

    // Made directly and not through newPet(), because this test destroys it itself; in the list of
    // pets it would be destroyed a second time.
    TestPet* buddy = Agent::create<TestPet>(5);
    EXPECT_EQ(buddy->getContextId(), 5);
    EXPECT_FALSE(ws->bindInstance("Stranger", buddy));  // not a declared name
    ASSERT_TRUE(ws->bindInstance("Buddy", buddy));
    EXPECT_EQ(ws->getBoundInstance("Buddy"), buddy);
    // The pet steps its tree, but the note lands in the trace of the bound agent.
    EXPECT_EQ(steps(pet, 1), "S");
    EXPECT_EQ(joined(buddy->trace), "hi");

    Agent::destroy(buddy);  // unbinds it: the tree no longer reaches freed memory
    EXPECT_EQ(ws->getBoundInstance("Buddy"), nullptr);
    EXPECT_EQ(steps(pet, 1), "F");

    // Nothing is bound any more, so there is nothing to undo and the call returns false. The
    // declared name is separate from the binding and still exists until it is unregistered.
    EXPECT_FALSE(ws->unbindInstance("Buddy"));
    EXPECT_TRUE(ws->unregisterInstanceName("Buddy"));
    EXPECT_FALSE(ws->isInstanceNameRegistered("Buddy"));
}

TEST_F(BehaviorTreeTest, WorkspaceSettingsLoadersAndCleanup) {
    EXPECT_EQ(loader.loads, 0);  // loaders run on first need
    // A mere question about a type counts as a need and makes the workspace run its loaders.
    EXPECT_TRUE(ws->isTypeRegistered("TestPet"));
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(ws->getInstanceType("Self"), "TestPet");
    EXPECT_TRUE(ws->findType("TestPet")->isA("Agent"));

    // Package folders: "assets:/bt" is the package's "bt" folder.
    for (const char* name : {"PetBT.xml", "PetWork.meta"}) {
        // Copies the tree and its member list from the fixtures into the sandbox package, from
        // which "assets:/bt" reads.
        std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/engine/bt/" + name);
        sandbox.assets.write(std::string("bt/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    ws->setFilePath("assets:/bt");
    EXPECT_EQ(ws->treeFilePath("PetBT"), "assets/bt/PetBT.xml");
    ws->setMetaFile("PetWork.meta");
    // Opened before the pet is created and its tree loaded, so that the messages about the meta
    // file are caught.
    engine::LogCapture capture;
    TestPet* pet = newPet();
    ASSERT_TRUE(pet->setCurrentTree("PetBT"));
    // The meta file is compared with what the loader registered: names without a counterpart are
    // logged, while "play" has one and is not.
    EXPECT_TRUE(capture.contains("\"jump\""));  // listed but not registered
    EXPECT_TRUE(capture.contains("\"Dog\""));
    EXPECT_FALSE(capture.contains("\"play\""));

    // With execution switched off, btexec() gives INVALID and calls nothing on the agent, hence
    // the empty trace. The tree stays set and runs as soon as the switch is back on.
    ws->setExecAgents(false);
    EXPECT_EQ(pet->btexec(), Status::INVALID);
    EXPECT_TRUE(pet->trace.empty());
    ws->setExecAgents(true);
    EXPECT_EQ(pet->btexec(), Status::RUNNING);

    ws->cleanup();
    // The cleanup unloads the loader but keeps it installed, which is why the question about
    // TestPet below brings the type back through a second load().
    EXPECT_EQ(loader.unloads, 1);
    EXPECT_EQ(ws->getFilePath(), "");
    EXPECT_TRUE(ws->isTypeRegistered("Agent"));
    EXPECT_TRUE(ws->isTypeRegistered("TestPet"));  // declared again on the next use
    EXPECT_EQ(loader.loads, 2);

    // The base type's standard method.
    writeTree("Log", "<tree agent=\"TestPet\"><action call=\"Self.LogMessage('purr')\"/></tree>");
    TestPet* logger = newPet();
    ASSERT_TRUE(logger->setCurrentTree("Log"));
    EXPECT_EQ(steps(logger, 1), "S");
    EXPECT_TRUE(capture.contains("purr"));
}

}  // namespace
