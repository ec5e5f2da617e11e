// Host runner: loads the program the way the device's glue does (launch hook, GL context
// attributes, GL view, launch finished) and drives the frame loop.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "engine/base/Application.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LaunchHook.h"

namespace {

// Set by the signal handler and polled between frames, so an interrupt lets the current frame
// finish and the run still ends through the normal reset.
std::atomic<bool> g_stopSignal{false};

void onSignal(int) {
    g_stopSignal = true;
}

// The -1 defaults mean "not asked for". Frames are counted from 0, so a background or foreground
// value of 0 takes effect before the very first frame.
struct Options {
    std::string assets;
    std::string writable;
    int width = 640;
    int height = 1136;
    bool fast = false;
    long long frames = -1;  // -1: no frame limit
    double seconds = -1.0;  // -1: no time limit
    long long backgroundAt = -1;
    long long foregroundAt = -1;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: game_runner [--assets DIR] [--writable DIR] [--window WxH] [--fast]\n"
                 "                   [--frames N] [--seconds S] [--background-at N] [--foreground-at N]\n"
                 "  --assets DIR         folder holding the package's files\n"
                 "  --writable DIR       folder for the program's own files (created when missing)\n"
                 "  --window WxH         window size in pixels (default 640x1136)\n"
                 "  --fast               headless fast-forward: frames as fast as possible, each one\n"
                 "                       animation interval long\n"
                 "  --frames N           stop after N frames\n"
                 "  --seconds S          stop after S seconds (of game time with --fast)\n"
                 "  --background-at N    send the application to the background before frame N\n"
                 "  --foreground-at N    bring it back before frame N\n"
                 "Without --frames and --seconds it runs 120 frames with --fast.\n");
}

// Accepts only a whole, non-negative decimal number: "12" passes, while "12x" fails because
// parsing stops at the x. Refusing "-1" keeps the "not asked for" value out of reach of the
// command line. `out` is left untouched on failure.
bool parseInt(const char* text, long long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (*end != '\0' || v < 0) return false;
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures `i` by reference and advances it, so the loop's own increment then steps past
        // the value. Whatever follows is taken as the value, even if it looks like an option.
        auto next = [&](const char*& value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "game_runner: %s needs a value\n", arg.c_str());
                return false;
            }
            value = argv[++i];
            return true;
        };
        const char* value = nullptr;
        if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (arg == "--assets") {
            if (!next(value)) return false;
            o.assets = value;
        } else if (arg == "--writable") {
            if (!next(value)) return false;
            o.writable = value;
        } else if (arg == "--window") {
            if (!next(value)) return false;
            int w = 0, h = 0;
            char tail = 0;
            // The extra %c catches trailing text: "640x1136" converts two items and passes,
            // "640x1136p" converts three and "640" only one, so both are refused.
            if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) {
                std::fprintf(stderr, "game_runner: bad window size '%s' (expected WxH)\n", value);
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (arg == "--frames" || arg == "--background-at" || arg == "--foreground-at") {
            if (!next(value)) return false;
            long long n = 0;
            if (!parseInt(value, n)) {
                std::fprintf(stderr, "game_runner: bad number '%s' for %s\n", value, arg.c_str());
                return false;
            }
            (arg == "--frames" ? o.frames : arg == "--background-at" ? o.backgroundAt : o.foregroundAt) = n;
        } else if (arg == "--seconds") {
            if (!next(value)) return false;
            char* end = nullptr;
            const double s = std::strtod(value, &end);
            // Written as a negated comparison so that NaN, which compares false with everything,
            // is refused along with negative numbers.
            if (*end != '\0' || !(s >= 0.0)) {
                std::fprintf(stderr, "game_runner: bad number '%s' for --seconds\n", value);
                return false;
            }
            o.seconds = s;
        } else {
            std::fprintf(stderr, "game_runner: unknown option '%s'\n", arg.c_str());
            return false;
        }
    }
    // Guarantees a limit when none was given. This also forces fast mode, so passing only --window
    // still runs 120 fast frames.
    if (o.frames < 0 && o.seconds < 0) {
        o.frames = 120;
        o.fast = true;
    }
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each missing level in turn: for "/tmp/a" the empty part before the first slash is
// skipped, then "/tmp" and "/tmp/a" are handled. The second folder check after a failed mkdir
// accepts a folder that something else created in the meantime. An empty path gives false.
bool makeDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && !isDirectory(partial) && ::mkdir(partial.c_str(), 0755) != 0 &&
                !isDirectory(partial))
                return false;
        }
        if (i < path.size()) partial += path[i];
    }
    return isDirectory(path);
}

}  // namespace

// Exit codes are 2 for bad arguments, 1 for a failed start-up and 0 for a finished or interrupted
// run. Both folders are set before the launch hook, so they are in place for any code that the
// hook or the launch runs.
int main(int argc, char** argv) {
    using namespace engine;
    Options options;
    if (!parseArgs(argc, argv, options)) {
        usage(stderr);
        return 2;
    }

    FileUtils* files = FileUtils::getInstance();
    if (!options.assets.empty()) {
        // Not fatal: an application that needs package files fails on its own when they are missing.
        if (!isDirectory(options.assets))
            std::fprintf(stderr, "game_runner: warning: asset folder '%s' does not exist\n",
                         options.assets.c_str());
        files->setAssetsPath(options.assets);
    }
    if (!options.writable.empty()) {
        if (!makeDirectories(options.writable)) {
            std::fprintf(stderr, "game_runner: start-up failed: cannot create writable folder '%s'\n",
                         options.writable.c_str());
            return 1;
        }
        files->setWritablePath(options.writable);
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // Library load: the program creates its application delegate.
    runLaunchHook();
    // Fetched only after the hook, which creates the delegate. It may be null; the calls on it are
    // guarded and the frame loop runs regardless.
    Application* app = Application::getInstance();

    // Renderer start: GL context, view, launch finished.
    if (app) app->initGLContextAttrs();
    Director* director = Director::getInstance();
    // A view that is already set is kept, and then the window size option has no effect. Either
    // way the director has one before the application finishes launching.
    if (!director->getOpenGLView()) {
        GLView* view = GLView::createWithRect(
            "game", Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height)));
        director->setOpenGLView(view);
    }
    if (app && !app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "game_runner: start-up failed: the application did not finish launching\n");
        return 1;
    }

    const auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    double gameTime = 0.0;
    long long frame = 0;
    bool inBackground = false;
    // Stop conditions are tested between frames, never in the middle of one. With --frames 0 the
    // loop ends before the first frame.
    while (!g_stopSignal && !director->isQuitRequested()) {
        if (options.frames >= 0 && frame >= options.frames) break;
        // Tested before the foreground case, so giving both the same number sends the application
        // to the background and back before that one frame. A foreground number reached while not
        // in the background does nothing. Frames keep running in the background.
        if (options.backgroundAt == frame && !inBackground) {
            inBackground = true;
            if (app) app->applicationDidEnterBackground();
        }
        if (options.foregroundAt == frame && inBackground) {
            inBackground = false;
            if (app) app->applicationWillEnterForeground();
        }
        // Read anew for every frame, so a changed interval applies from the next one. In fast mode
        // it is also the exact time step, which keeps steps independent of the machine's speed.
        const float interval = director->getAnimationInterval();
        float dt = interval;
        if (!options.fast) {
            // The target counts from the previous wake-up. If a frame overruns it, the sleep
            // returns at once and the measured step is longer: with a 0.016 s interval and 0.020 s
            // of work, dt is about 0.020. Lost time is passed on in that step and not made up by
            // shorter frames later.
            const auto target = last + std::chrono::duration<double>(interval);
            std::this_thread::sleep_until(target);
            const auto now = std::chrono::steady_clock::now();
            dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        director->mainLoop(dt);
        gameTime += dt;
        ++frame;
        // Checked after the frame, so --seconds 0 still runs one. In fast mode the limit counts
        // summed steps: an interval of 0.5 s with --seconds 2 ends after four frames, however
        // little real time has passed. Otherwise the wall clock since the loop began decides.
        if (options.seconds >= 0) {
            const double elapsed =
                options.fast
                    ? gameTime
                    : std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            if (elapsed >= options.seconds) break;
        }
    }

    std::fprintf(stderr, "game_runner: %lld frames, %.2f s of game time%s\n", frame, gameTime,
                 app ? "" : " (no application)");
    director->reset();
    return 0;
}
