/*
 * Lets the container tests run the packer as a child process, start one shared host JVM and choose
 * the package name it reports.
 */
#include "container_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include "engine/jni/JniHelper.h"

namespace container_test {

namespace {

const char* const kHost = "gamehost/Host";

}  // namespace

int runPacker(const std::string& source, const std::string& packageName, const std::string& output) {
    const std::string tool = GAME_BINARY_DIR "/tools/packres/packres";
    const pid_t pid = fork();
    if (pid == 0) {
        // The child only execs: no engine or JVM state is touched.
        execl(tool.c_str(), tool.c_str(), source.c_str(), packageName.c_str(), output.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool startJvm() {
    static TempFolder javaDir;
    // Runs once and keeps its result, so a failed start is not retried.
    static const bool started = [] {
        engine::HostJvmConfig config;
        config.writableDir = javaDir.path();
        return engine::JniHelper::startHostJvm(config);
    }();
    return started;
}

void setPackageName(const std::string& name) {
    // Reset comes first, as it would clear the new answer.
    engine::JniHelper::callStaticVoidMethod(kHost, "reset");
    engine::JniHelper::callStaticVoidMethod(kHost, "setAnswer", "platform.getPackageName", name);
}

}  // namespace container_test
