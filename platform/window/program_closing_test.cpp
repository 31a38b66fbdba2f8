// The program ended by its user, by the session or by its terminal:
// SIGTERM, SIGHUP and SIGINT close the main window as its close box does (or, without one, end the
// message loop); once the user has closed the program no message box is
// shown or written; a pump of the waiting messages takes a signal that
// came while it ran; a program run on the UI thread stops when the loop
// ends, the window's messages going on meanwhile, and counts as stopped
// when the session's signal ended it too.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"
#include "tests/support/child_end.h"
#include "tests/support/poll_wait.h"

namespace {

constexpr int kBoundMs = 60000;

// Ends the message loop with code 7 should nothing else end it within the
// bound, so that a signal never taken fails the test instead of hanging it.
class LoopBound {
 public:
  LoopBound()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::milliseconds(kBoundMs), [this] { return over_; })) {
            platform::PostQuit(7);
          }
        }) {}
  ~LoopBound() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

int g_Closes = 0;

// SIGTERM (a logout), SIGHUP (the terminal closed) and SIGINT (Ctrl-C in
// the terminal): with a main window its close handler runs, once per signal, from the message loop; without
// one the message loop ends.
TEST(EndSignals, EachClosesTheMainWindowOrEndsTheLoop) {
  platform::EndOnSignals();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    // Taken by the program: the test process goes on.
    struct sigaction now {};
    ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
    ASSERT_NE(now.sa_handler, SIG_DFL) << sig;
  }
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_TRUE(platform::CreateMainWindow(u"Ended"));
    platform::WindowHandlers handlers;
    handlers.onClose = [] {
      ++g_Closes;
      platform::PostQuit(0);
    };
    platform::SetWindowHandlers(handlers);
    g_Closes = 0;
    {
      LoopBound bound;
      ASSERT_EQ(::kill(::getpid(), sig), 0);
      EXPECT_EQ(platform::RunMessageLoop(), 0);
    }
    EXPECT_EQ(g_Closes, 1);
    EXPECT_TRUE(platform::EndSignalTaken());
    platform::DestroyMainWindow();
    platform::SetWindowHandlers({});

    LoopBound bound;
    ASSERT_EQ(::kill(::getpid(), sig), 0);
    EXPECT_EQ(platform::RunMessageLoop(), 0) << "without a window the loop ends";
  }
}

// How a child process of this one, which runs what and then ends with
// status 0, ended: "status N" or "signal N" ("still running" when it did
// not end within the bound; it is killed then). The child calls only what
// a signal handler may call, and the end-signal calls below, which do no
// more: this process has threads.
std::string EndOfChild(void (*what)()) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    what();
    ::_exit(0);
  }
  if (pid < 0) return "no child";
  return HowTheChildEnded(pid, kBoundMs);
}

// While the program asks for it (its end begun, the editor waiting for a
// slot out of sight), a further SIGTERM, SIGHUP or SIGINT ends the process
// at once, by that signal, as a shell expects of a program ended so; so
// does one that came before the asking and that no loop took. Once the
// program no longer asks, a signal goes to its loop again and the process
// goes on.
TEST(EndSignals, ASecondAskingEndsTheProcessAtOnceByItsSignalWhileTheProgramAsksForIt) {
  platform::EndOnSignals();
  EXPECT_EQ(EndOfChild([] {
              platform::EndAtOnceOnSignal(true);
              ::raise(SIGHUP);
            }),
            "signal " + std::to_string(SIGHUP));
  EXPECT_EQ(EndOfChild([] {
              platform::EndAtOnceOnSignal(true);
              ::kill(::getpid(), SIGINT);
            }),
            "signal " + std::to_string(SIGINT));
  EXPECT_EQ(EndOfChild([] {
              ::raise(SIGTERM);  // into the loop's pipe: no loop runs to take it
              platform::EndAtOnceOnSignal(true);
            }),
            "signal " + std::to_string(SIGTERM))
      << "a signal no loop took before the asking did not end it";
  EXPECT_EQ(EndOfChild([] {
              platform::EndAtOnceOnSignal(true);
              platform::EndAtOnceOnSignal(false);
              ::raise(SIGINT);
            }),
            "status 0")
      << "a signal once the program no longer asks ended it";
  // That signal went into the pipe this process shares with the child: it
  // is taken here, so that no later loop takes it.
  EXPECT_TRUE(platform::DrainEndSignals());
}

// Once the user has closed the program, a box is neither shown nor written
// to standard error and gets its cancel answer; after the loop has ended,
// boxes are shown again.
TEST(Closing, NoBoxIsShownOrWrittenOnceTheUserClosedTheProgram) {
  platform::ScriptMessageAnswers({platform::AnswerYes, platform::AnswerYes});
  platform::CloseProgram();
  EXPECT_TRUE(platform::Closing());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ShowMessage(u"Export failed", u"Error", platform::MessageYesNo),
            platform::AnswerNo);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(platform::RunMessageLoop(), 0);  // the close ended it
  EXPECT_FALSE(platform::Closing());

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(platform::ShowMessage(u"Export failed", u"Error", platform::MessageYesNo),
            platform::AnswerYes);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: Export failed"),
            std::string::npos);
  EXPECT_EQ(platform::TakeShownMessages().size(), 1u);
  platform::StopMessageScript();
}

// A signal that comes while a pump of the waiting messages handles them
// (raised here by a timer the pump fires, after it looked for what
// waits) is taken before the pump returns: a job that looks whether the
// program is closing between two of its steps (the export between two
// files) begins no further step.
TEST(Closing, APumpTakesASignalThatCameWhileItHandledTheMessages) {
  platform::EndOnSignals();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    static int s_Signal = 0;
    s_Signal = sig;
    ASSERT_TRUE(platform::CreateMainWindow(u"Pumped"));
    platform::WindowHandlers handlers;
    handlers.onClose = [] {
      ++g_Closes;
      platform::CloseProgram();
    };
    handlers.onTimer = [](int id) {
      platform::KillTimer(id);
      ::raise(s_Signal);
    };
    platform::SetWindowHandlers(handlers);
    g_Closes = 0;
    platform::SetTimer(1, 0);
    platform::PumpMessages();
    EXPECT_EQ(g_Closes, 1);
    EXPECT_TRUE(platform::Closing());
    {
      LoopBound bound;
      EXPECT_EQ(platform::RunMessageLoop(), 0);  // the close ended it
    }
    platform::DestroyMainWindow();
    platform::SetWindowHandlers({});
  }
}

// A program run on the UI thread: the window's messages go on while it
// runs, and once one of them ends the loop the program is stopped, its
// output kept.
TEST(Closing, AProgramRunOnTheUiThreadStopsWhenTheLoopEnds) {
  ASSERT_TRUE(platform::IsUiThread());
  std::string folder = (std::filesystem::temp_directory_path() / "kv_run_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string begun = folder + "/begun";
  std::thread ender([&begun] {
    WaitUntil([&begun] { return std::filesystem::exists(begun); }, std::chrono::milliseconds(kBoundMs),
              std::chrono::milliseconds(5));
    // The quit reaches the loop only through the UI thread's messages.
    platform::PostToUi([] { platform::PostQuit(0); });
  });
  const std::u16string script = u"echo begun; : > '" +
                                std::u16string(begun.begin(), begun.end()) + u"'; exec sleep 60";
  const platform::ProcessResult r = platform::RunProcess(u"/bin/sh", {u"-c", script});
  ender.join();
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.output, "begun\n");
  EXPECT_EQ(platform::RunMessageLoop(), 0);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// A program run on the UI thread shares the session: the SIGTERM of a
// logout, the SIGHUP of a closed terminal or the SIGINT of Ctrl-C ends it
// as it ends this program. Here the program sends the signal itself and then ends with a
// failure, as the converter does when a signal stops it. Its end is the
// program's end, not a failure of its own: the result says stopped.
TEST(Closing, AProgramEndedByTheSessionsSignalIsStopped) {
  ASSERT_TRUE(platform::IsUiThread());
  platform::EndOnSignals();
  for (const char16_t* sig : {u"TERM", u"HUP", u"INT"}) {
    SCOPED_TRACE(std::string(sig, sig + std::char_traits<char16_t>::length(sig)));
    const platform::ProcessResult r = platform::RunProcess(
        u"/bin/sh", {u"-c", u"echo converting; kill -" + std::u16string(sig) + u" $PPID; exit 255"});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.output, "converting\n");
    LoopBound bound;
    EXPECT_EQ(platform::RunMessageLoop(), 0) << "the signal ended the loop";
  }
}

}  // namespace
