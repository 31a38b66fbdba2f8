#include "link/link_threads.h"

#include <mutex>
#include <thread>

#include "catalogue/change_signals.h"
#include "link/device_link.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/receiver.h"
#include "link/sender.h"
#include "link/transfer_chain.h"

namespace {
std::thread g_ReceiverThread;
std::thread g_SenderThread;
}  // namespace

void StartLinkThreads() {
  g_EndAsked.store(0);  // a new link: no end asked of it yet
  g_ReceiverThread = std::thread([] { ReceiverThreadProc(); });
  g_SenderThread = std::thread([] { SenderThreadProc(); });
}

void StopLink() {
  // No frame begins from now on, and the one being written is not written
  // again: it ends within one wait of the port's.
  g_DeviceLink.BeginStop();
  g_LinkRunning.store(0);
  g_SendPaused.store(0);
  {
    // Not in the middle of a frame: one being written goes out whole first
    // (within its write limits), and a frame the unit got cut short is
    // closed where the port can still write, so that the unit is left no
    // cut frame to swallow what the next program sends it.
    std::lock_guard<std::mutex> lock(g_SendMutex);
    g_DeviceLink.CloseCutFrameAtStop();
    g_DeviceLink.Close();
  }
  WakeSender();
  StopLooperDownload();  // a download cut short keeps no file and says so
  SignalWork();  // ends a wait for work
}

void JoinLinkThreads() {
  if (g_ReceiverThread.joinable()) g_ReceiverThread.join();
  if (g_SenderThread.joinable()) g_SenderThread.join();
}
