/*
 * Tests the particle system from its inputs to its quads: property lists, texture sources,
 * emission, scene membership, quad geometry and the scene-file loader. Most cases start from a
 * small dictionary made by emitter(), change a few settings and step time by hand, either through
 * scene frames or by calling update() directly. Systems added by addParticles() with the rate at 0
 * give particles at known times, so positions can be worked out exactly. Quads are rebuilt by
 * update(), which is why several tests call update(0) before reading them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/platform/Image.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/SceneReader.h"
#include "framework/LumoCCParticleSystemQuad.h"

using engine::EngineConfig;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;
using particle_test::makeTexture;

namespace {

class LumoCCParticleTest : public particle_test::ParticleFixture {
protected:
    // A 4 x 2 PNG written among the assets.
    void writePicture(const std::string& name, int w = 4, int h = 2) {
        // Four bytes per pixel at 8 bits per channel; 4 x 2 gives 32 bytes.
        std::vector<unsigned char> pixels(size_t(w) * h * 4, 200);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), w, h, 8));
        // The empty file goes in first, so that the path, with a folder such as fx/, exists when
        // saveToFile writes to it.
        assets.write(name, "");
        ASSERT_TRUE(image.saveToFile(assets.path() + name));
    }

    // A still gravity emitter: `total` particles living `life` seconds, endless.
    static ValueMap emitter(int total, float life) {
        // No emission rate is given; it follows as total / life, so emitter(20, 2) emits 10 a
        // second.
        return ValueMap{
            {"maxParticles", Value(total)}, {"particleLifespan", Value(life)}, {"duration", Value(-1)}};
    }

    // A small property list at fx/list.plist.
    void writeList() {
        assets.write("fx/list.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>maxParticles</key><integer>5</integer>"
                     "<key>particleLifespan</key><real>1</real></dict></plist>");
    }

    static Vec2 centre(const engine::V3F_C4B_T2F_Quad& q) {
        // The midpoint of two opposite corners is the centre even when the quad is rotated.
        return Vec2((q.bl.vertices.x + q.tr.vertices.x) / 2, (q.bl.vertices.y + q.tr.vertices.y) / 2);
    }
};

// --- property lists ----------------------------------------------------------------------------

TEST_F(LumoCCParticleTest, ReadsTheListWithTheConfigurationNameDecidingNumberConversions) {
    // With a configuration name, the radii and the rotation are cut to whole numbers: 12.7 becomes
    // 12, 3.9 becomes 3 and 45.5 becomes 45. With an empty name the fractions stay.
    struct Case {
        const char* configName;
        float startRadius, endRadius, rotatePerSecond;
    } cases[] = {{"", 12.7f, 3.9f, 45.5f}, {"ring", 12.f, 3.f, 45.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configName);
        ValueMap dict = emitter(10, 2.f);
        dict["configName"] = c.configName;
        dict["emitterType"] = 1;
        // In radius mode the maximum radius is where a particle starts and the minimum where it
        // ends.
        dict["maxRadius"] = 12.7f;
        dict["minRadius"] = 3.9f;
        dict["rotatePerSecond"] = 45.5f;
        // One factor is given as a real and the other as an integer; both forms must be accepted
        // and together equal the additive blend.
        dict["blendFuncSource"] = 770.f;
        dict["blendFuncDestination"] = 1;
        // Only x is given, so the expected position has y = 0.
        dict["sourcePositionx"] = 30.f;
        dict["yCoordFlipped"] = -1;
        LumoCCParticleSystemQuad* system = LumoCCParticleSystemQuad::create(dict);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), LumoCCParticleSystem::MODE_RADIUS);
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.startRadius);
        EXPECT_FLOAT_EQ(system->getEndRadius(), c.endRadius);
        EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0.f);  // "minRadiusVariance" absent
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), c.rotatePerSecond);
        EXPECT_EQ(system->getBlendFunc(), engine::BlendFunc::ADDITIVE);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 5.f);  // total / life
        EXPECT_EQ(system->getPosition(), Vec2(30, 0));
        EXPECT_EQ(system->getYCoordFlipped(), -1);
    }
    ValueMap bad = emitter(10, 2.f);
    // A type that is not a known mode makes the whole creation fail, unlike in a scene file, where
    // an unknown mode is ignored.
    bad["emitterType"] = 2;
    EXPECT_EQ(LumoCCParticleSystemQuad::create(bad), nullptr);
}

// Each case offers a single source, named relative to the folder passed in: "framed.png" with
// "fx/" finds the cached frame "fx/framed.png".
TEST_F(LumoCCParticleTest, TextureComesFromACachedFrameThenThePictureThenInlineData) {
    writePicture("fx/dot.png");
    engine::Texture2D* sheet = makeTexture(32, 32);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(sheet, engine::Rect(8, 8, 8, 8)), "fx/framed.png");

    std::string gz;
    {
        std::vector<unsigned char> pixels(3 * 3 * 4, 90);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 3, 3, 8));
        ASSERT_TRUE(image.saveToFile(assets.path() + "inline.png"));
        // Inline pictures are a picture file, compressed with gzip and then written as base64; the
        // reader has to undo the two steps in reverse order.
        ASSERT_TRUE(engine::ZipUtils::gzipDeflate(assets.read("inline.png"), gz));
    }
    struct Case {
        const char* name;
        std::string textureFileName;
        std::string inlineData;
        // The three sources have textures of different widths, so the width tells which one was
        // used. The cached frame gives 32, the width of its sheet, not the 8 of the frame.
        int width;  // of the texture; 0: the list fails
    } cases[] = {
        {"frame in the cache", "framed.png", "", 32},
        {"picture beside the list", "dot.png", "", 4},
        {"inline picture", "", engine::base64Encode(gz), 3},
        {"inline data that is not base64", "", "%%%", 0},
        {"inline data that is not gzip", "", engine::base64Encode("plain"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap dict = emitter(5, 1.f);
        if (!c.textureFileName.empty()) dict["textureFileName"] = c.textureFileName;
        if (!c.inlineData.empty()) dict["textureImageData"] = c.inlineData;
        LumoCCParticleSystemQuad* system = LumoCCParticleSystemQuad::create();
        // Called directly, because the folder has to be passed along with the dictionary.
        const bool ok = system->initWithDictionary(dict, "fx/");
        if (c.width == 0) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), c.width);
    }
    // Gives up the reference the test holds from makeTexture.
    sheet->release();
}

// --- emission ----------------------------------------------------------------------------------

TEST_F(LumoCCParticleTest, EmissionCountsAndTheCounterStopsWhileFull) {
    LumoCCParticleSystemQuad* system = LumoCCParticleSystemQuad::create(emitter(20, 2.f));
    scene->addChild(system);
    // The fraction is carried over: 2.5, 5, 7.5 and 10 are cut to 2, 5, 7 and 10. Particles live 2
    // s, so none dies during this one second.
    const int expected[] = {2, 5, 7, 10};  // 2.5 a frame
    for (int count : expected) {
        frames(1, 0.25f);
        EXPECT_EQ(system->getParticleCount(), count);
    }

    LumoCCParticleSystemQuad* full = LumoCCParticleSystemQuad::create(emitter(4, 100.f));
    // Replaces the derived rate of 4 / 100. At 8 a second each frame of 0.25 s emits 2, and the
    // long life keeps the system full afterwards.
    full->setEmissionRate(8.f);
    scene->addChild(full);
    frames(4, 0.25f);  // full after two frames; the counter stays at 0
    full->resetSystem();
    frames(1, 0.25f);
    // The old particles go in this frame and no new ones come. The next frame emits 8 x 0.25 = 2;
    // had the counter run on while the system was full, more would appear.
    EXPECT_EQ(full->getParticleCount(), 0);
    frames(1, 0.25f);
    EXPECT_EQ(full->getParticleCount(), 2);
}

TEST_F(LumoCCParticleTest, FirstFrameBurstAndHiddenSystemsWithTheUpdateSwitch) {
    LumoCCParticleSystemQuad* burst = LumoCCParticleSystemQuad::createWithTotalParticles(2000);
    burst->setLife(100.f);
    burst->setDuration(-1.f);
    burst->setEmissionRate(30.f);
    // Comes after the rate is set, because the counter starts from the rate. The counter then
    // counts as elapsed seconds, which makes the first update a burst.
    burst->setEmitFirstFrameEnabled(true);
    EXPECT_FLOAT_EQ(burst->getEmissionCounter(), 30.f);
    burst->update(0.1f);
    // The capacity of 2000 and the life of 100 s are large enough that neither limits this count.
    EXPECT_EQ(burst->getParticleCount(), 903);  // trunc(30 x (30 + 0.1))

    // With the switch on, a hidden system stands still: one particle with its 10 s left. With it
    // off, half a second adds one particle and ages the first to 9.5 s.
    for (bool optimize : {true, false}) {
        SCOPED_TRACE(optimize);
        EngineConfig::setParticleUpdateOptimize(optimize);
        LumoCCParticleSystemQuad* hidden = LumoCCParticleSystemQuad::create(emitter(20, 10.f));
        hidden->addParticles(1);
        hidden->setVisible(false);
        hidden->update(0.5f);
        EXPECT_EQ(hidden->getParticleCount(), optimize ? 1 : 2);  // 2 a second
        EXPECT_FLOAT_EQ(hidden->getParticleData().timeToLive[0], optimize ? 10.f : 9.5f);
    }
}

TEST_F(LumoCCParticleTest, RegistryAndExitCallbackFollowSceneMembership) {
    writeList();
    std::vector<std::string> exits;
    LumoCCParticleSystem* fromFile = LumoCCParticleSystem::create("fx/list.plist");
    ASSERT_NE(fromFile, nullptr);
    fromFile->setCbOnExit([&](const std::string& name, LumoCCParticleSystem* system) {
        exits.push_back(name);
        EXPECT_EQ(system, fromFile);
    });
    LumoCCParticleSystemQuad* plain = LumoCCParticleSystemQuad::create();
    plain->setCbOnExit(
        [&](const std::string& name, LumoCCParticleSystem*) { exits.push_back("plain " + name); });
    // Keeps the system alive after the scene lets go of it, so its count can still be read.
    fromFile->retain();

    // Held by reference, so later size checks see the current list. Sizes are compared with the
    // one taken before, since the registry is shared by all systems.
    const auto& registry = LumoCCParticleSystem::getAllLumoCCParticleSystems();
    const size_t before = registry.size();
    scene->addChild(fromFile);
    scene->addChild(plain);
    ASSERT_EQ(registry.size(), before + 2);
    EXPECT_EQ(registry[before], fromFile);
    EXPECT_EQ(registry[before + 1], plain);
    // Taken while the system is in the scene, so it includes the scene's and the registry's
    // references as well as the test's own.
    const unsigned int references = fromFile->getReferenceCount();

    scene->removeChild(fromFile);
    EXPECT_EQ(exits, std::vector<std::string>{"fx/list.plist"});  // the plain system has no file
    EXPECT_EQ(registry.size(), before + 1);
    EXPECT_EQ(fromFile->getReferenceCount(), references - 2);  // the scene's and the registry's
    // The registry must release only a system it actually finds in its list; a second release here
    // would take away the test's reference.
    fromFile->onExit();  // leaving again: not listed, not released again
    EXPECT_EQ(fromFile->getReferenceCount(), references - 2);
    fromFile->release();
}

// --- quads -------------------------------------------------------------------------------------

TEST_F(LumoCCParticleTest, FreeParticlesKeepTheirWorldDirectionWhenTheParentTurns) {
    // The particle sits 10 points along world x when the parent turns 90 degrees clockwise. A free
    // particle stays there in the world, which is (0, 10) in the turned space; the other two kinds
    // turn with the parent and keep (10, 0).
    struct Case {
        int positionType;
        Vec2 oldAfterTurn;  // the earlier particle's centre in the system's space after the turn
    } cases[] = {
        {LumoCCParticleSystem::POSITION_FREE, Vec2(0, 10)},
        {LumoCCParticleSystem::POSITION_RELATIVE, Vec2(10, 0)},
        {LumoCCParticleSystem::POSITION_GROUPED, Vec2(10, 0)},
    };
    engine::Texture2D* texture = makeTexture(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionType);
        engine::Node* parent = engine::Node::create();
        parent->setPosition(300, 300);
        scene->addChild(parent);
        LumoCCParticleSystemQuad* system = LumoCCParticleSystemQuad::create(emitter(2, 100.f));
        // With no emission of its own the system holds just the particles added here, so quad 0 is
        // the earlier one and quad 1 the later.
        system->setEmissionRate(0.f);
        system->setPositionType(c.positionType);
        system->setTexture(texture);
        system->setStartSize(2.f);
        system->setEndSize(-1.f);
        system->setSpeed(100.f);
        parent->addChild(system);
        system->addParticles(1);
        // Speed 100 for 0.1 s moves the particle 10 points.
        system->update(0.1f);  // 10 points along the emitter's x axis
        EXPECT_NEAR(centre(system->getQuads()[0]).x, 10.f, 1e-4f);

        parent->setRotation(90.f);  // clockwise
        system->addParticles(1);
        // A zero step rebuilds the quads under the new rotation without moving any particle.
        system->update(0.f);
        const Vec2 old = centre(system->getQuads()[0]);
        EXPECT_NEAR(old.x, c.oldAfterTurn.x, 1e-3f);
        EXPECT_NEAR(old.y, c.oldAfterTurn.y, 1e-3f);
        // Particles emitted after the turn follow the new orientation.
        system->update(0.1f);
        // The second particle has moved just in the last step, 10 points along the system's own x
        // axis as it lies after the turn.
        const Vec2 young = centre(system->getQuads()[1]);
        EXPECT_NEAR(young.x, 10.f, 1e-3f);
        EXPECT_NEAR(young.y, 0.f, 1e-3f);
        // Takes the system out of the scene with its parent before the next case adds its own.
        scene->removeChild(parent);
    }
    texture->release();
}

TEST_F(LumoCCParticleTest, TrimmedDisplayFrameShrinksTheSquareAndSameTextureKeepsItsGLName) {
    engine::Texture2D* texture = makeTexture(64, 32);
    LumoCCParticleSystemQuad* system = LumoCCParticleSystemQuad::create(emitter(1, 10.f));
    system->setPositionType(LumoCCParticleSystem::POSITION_GROUPED);
    system->setEmissionRate(0.f);
    system->setStartSize(20.f);
    system->setEndSize(-1.f);
    // Without a picture the square has no size.
    system->addParticles(1);
    system->update(0.f);
    // The size of 20 is already set, but the corners are scaled by the picture's extents, which
    // are still zero.
    EXPECT_EQ(system->getQuads()[0].tr.vertices.x, 0.f);

    // 10 x 20 part at (0, 0) of a 20 x 20 picture, shifted 5 to the right: left 0, right 1.
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
        texture, engine::Rect(0, 0, 10, 20), false, Vec2(5, 0), engine::Size(20, 20));
    // Extents are measured from the centre of the untrimmed picture in half sizes. The part is
    // centred at 10 + 5 = 15 and reaches from 10 to 20, so it starts at the centre and ends at the
    // right edge.
    system->setDisplayFrame(frame);
    EXPECT_EQ(system->getTexture(), texture);
    EXPECT_FLOAT_EQ(system->getPicture().left, 0.f);
    EXPECT_FLOAT_EQ(system->getPicture().right, 1.f);
    EXPECT_FLOAT_EQ(system->getPicture().top, 1.f);
    // Rebuilds the quad with the new extents: half of size 20 is 10, so x runs from 0 to 10 and
    // the top is at 10.
    system->update(0.f);
    const auto& q = system->getQuads()[0];
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 0.f);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 10.f);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 10.f);
    // The part ends at pixel 10 of a texture 64 wide, and the upper edge of the picture has v = 0.
    EXPECT_EQ(q.tr.texCoords, engine::Tex2F(10 / 64.f, 0.f));

    // The same texture again only changes the picture.
    system->setTextureWithRect(texture, engine::Rect(0, 0, 32, 32), false, Vec2::ZERO, engine::Size(32, 32));
    EXPECT_EQ(system->getTexture(), texture);
    // The left extent counts away from the centre, so an untrimmed picture has 1 here where the
    // trimmed one had 0.
    EXPECT_FLOAT_EQ(system->getPicture().left, 1.f);
    texture->release();
}

// --- scene files -------------------------------------------------------------------------------

TEST_F(LumoCCParticleTest, SceneFileCreatesALumoParticleSystemThroughItsLoader) {
    // Must come before createDefault() below, so that the library it builds knows the custom class
    // name.
    LumoCCParticleSystemQuadLoader::registerInDefaultLibrary();
    // Larger than the 16 x 16 frame cut from it, so the whole sheet and the frame can be told
    // apart by their texture coordinates.
    writePicture("sheet.png", 64, 64);
    engine::Texture2D* sheet = engine::TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(sheet, nullptr);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, 16, 16)), "spark.png");
    // The order of the properties matters: the rate comes before the first-frame switch, which
    // copies it into the counter, and the total comes last, after the life and the display frame
    // it acts on.
    assets.write("effects.ccbi", R"({
      "root": {"class": "Layer", "children": [
        {"class": "ParticleSystemQuad", "customClass": "LumoParticleSystem",
         "properties": [
           {"name": "position", "value": [100, 200]},
           {"name": "positionType", "type": "integer", "value": 2},
           {"name": "emitterMode", "type": "integer", "value": 7},
           {"name": "life", "type": "floatVar", "value": [2, 0.5]},
           {"name": "emissionRate", "type": "float", "value": 12},
           {"name": "gravity", "type": "point", "value": [0, -30]},
           {"name": "startColor", "type": "color4Var", "value": {"color": [1, 0, 0, 1], "variance": [0, 0, 0, 0]}},
           {"name": "emitFirstFrameEnabled", "type": "check", "value": true},
           {"name": "displayFrame", "type": "spriteFrame", "value": "spark.png"},
           {"name": "totalParticles", "type": "integer", "value": 200}
         ]}
      ]}
    })");
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::createDefault();
    ASSERT_NE(library->getNodeLoader("LumoParticleSystem"), nullptr);
    engine::SceneReader* reader = new engine::SceneReader(library);
    engine::Node* root = reader->readNodeGraphFromFile("effects.ccbi");
    reader->release();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1);
    auto* system = dynamic_cast<LumoCCParticleSystemQuad*>(root->getChildren().at(0));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getPosition(), Vec2(100, 200));
    EXPECT_EQ(system->getPositionType(), LumoCCParticleSystem::POSITION_GROUPED);
    EXPECT_EQ(system->getEmitterMode(), LumoCCParticleSystem::MODE_GRAVITY);  // 7 is no mode
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
    EXPECT_EQ(system->getGravity(), Vec2(0, -30));
    EXPECT_EQ(system->getStartColor(), engine::Color4F(1, 0, 0, 1));
    // Still the rate of 12 that applied when the switch was read, although the total changes the
    // rate afterwards.
    EXPECT_FLOAT_EQ(system->getEmissionCounter(), 12.f);
    // The total above 150, read after the frame: capacity grown, picture now the whole sheet,
    // rate total / life.
    EXPECT_EQ(system->getTotalParticles(), 200);
    EXPECT_EQ(system->getAllocatedParticles(), 200);
    EXPECT_EQ(system->getTexture(), sheet);
    // The frame's own right edge would be 16 / 64 = 0.25; a value of 1 shows that the whole sheet
    // is now used.
    EXPECT_EQ(system->getPicture().tr, engine::Tex2F(1.f, 0.f));
    // 200 particles over a life of 2 s; this replaces the 12 given in the file.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 100.f);
}

}  // namespace
