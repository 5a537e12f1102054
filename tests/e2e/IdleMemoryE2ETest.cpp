// The agent idle after a capture on two 4K displays: once its keep-alive is over it has given back
// the capture's memory, its private memory is small again and its resident memory no larger than
// when it had just started; and the next capture works as the first did. The test waits for that
// state and never times how long it takes.
#include "ProcessMemory.h"
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>

namespace {

const QList<QRect> monitors{QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160)};

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = monitors;
    return o;
}()));

// What an idle agent may hold privately: about 4.4 MB at start, and what the first capture adds for
// good (Qt's font database and shaping caches, measured text of the toolbar's buttons and badges),
// about 0.35 MB with the editor's present tools.
constexpr double privateBoundMB = 5.25;
// Resident memory after a capture may exceed the start figure by this much.
constexpr double residentMarginMB = 1;
// The agent keeps the capture's memory 20 s after it; this is how long the test waits for the
// figures to come down, with room for a loaded machine.
constexpr auto idleDeadline = std::chrono::seconds(45);

std::optional<ProcessMemory> agentMemory() { return ProcessMemory::of(session().agentPid()); }

// Opens a capture with the shortcut, reads the agent's memory while it is on screen, and closes it.
std::optional<ProcessMemory> captureAndClose() {
    XSession& s = session();
    if (!s.key(QStringLiteral("super+shift+x"))) return std::nullopt;
    // Escape goes to whichever overlay has the keyboard once it has taken it.
    const bool open = XSession::waitUntil([&] {
        const QList<XWindow> windows = s.agentWindows();
        if (windows.size() != monitors.size()) return false;
        for (const XWindow& w : windows)
            if (w.id == s.inputFocus()) return true;
        return false;
    });
    if (!open) return std::nullopt;
    const std::optional<ProcessMemory> during = agentMemory();
    if (!s.key(QStringLiteral("Escape")) || !XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }))
        return std::nullopt;
    return during;
}

}  // namespace

TEST(IdleMemoryE2E, AfterACaptureTheIdleAgentIsAsSmallAsAtStartAndCapturesAgain) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    // The start figure once the start-up is over: the automatic update check (to a closed port
    // here) has had its answer.
    ASSERT_TRUE(
        XSession::waitUntil([&] { return s.countLog(QStringLiteral("actualizacion:")) > 0; }, std::chrono::seconds(20)))
        << s.logLines().join(u'\n').toStdString();
    const std::optional<ProcessMemory> start = agentMemory();
    ASSERT_TRUE(start) << "no /proc/<pid>/smaps_rollup for the agent";

    // Two captures in a row, the second on the memory the first kept.
    for (int press = 1; press <= 2; ++press) {
        const std::optional<ProcessMemory> during = captureAndClose();
        ASSERT_TRUE(during) << "capture " << press << " did not open and close\n"
                            << s.logLines().join(u'\n').toStdString();
        // Two 4K pictures and their windows: the figures are the agent's and they see the capture.
        EXPECT_GT(during->privateMemory(), start->privateMemory() + 30) << during->describe().toStdString();
    }

    std::optional<ProcessMemory> idle;
    const auto givenBack = [&] {
        idle = agentMemory();
        if (!idle) return true;
#if GLIMMERLY_SANITIZED
        // The sanitizers' allocator keeps freed blocks in quarantine and adds its own shadow
        // memory, so the bounds above say nothing there; what the agent itself lets go of, the
        // shared memory of its grabs and windows, it gives back all the same.
        return idle->sharedMemory <= start->sharedMemory + residentMarginMB;
#else
        return idle->privateMemory() < privateBoundMB && idle->resident <= start->resident + residentMarginMB;
#endif
    };
    const bool small = XSession::waitUntil(givenBack, idleDeadline);
    ASSERT_TRUE(idle) << "the agent is gone";
    EXPECT_TRUE(small) << "at start: " << start->describe().toStdString()
                       << "\nafter idle: " << idle->describe().toStdString();

    // Whatever it let go of, the agent captures again.
    EXPECT_TRUE(captureAndClose()) << s.logLines().join(u'\n').toStdString();
    EXPECT_TRUE(s.agentRunning());
}
