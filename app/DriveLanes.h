// The threads that talk to the drives for the window. The window thread never calls the disk
// library: it posts work to a lane and is handed the work's outcome back as a message, so a
// drive that answers slowly, or not at all, never stops the window. Each drive has a lane of
// its own (commands to one drive keep their order; a slow drive holds up only its own lane)
// and the machine has one for its scans and target searches.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "disklib/device/CommandLog.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/DiskEnumerator.h"

// What a lane's work may use: the lane's own drive object, the machine's enumerator (on the
// machine lane only; nullptr elsewhere) and a log that goes to the window with the outcome.
struct DriveContext {
  DiskDevice device;
  DiskEnumerator* enumerator = nullptr;
  CommandLog log;
  // Hands the window something to do before the work has ended (a partial result), with the
  // log so far.
  std::function<void(std::function<void()> done)> report;
};

class DriveLanes {
 public:
  // What the window does with a work's outcome; runs on the window thread.
  using Done = std::function<void()>;
  // Runs on a lane, touches no window state, and returns what the window then does (may be
  // empty).
  using Work = std::function<Done(DriveContext&)>;
  static constexpr const char* kMachine = "";
  // The health history's database: every call to it runs there (the samples' writes and
  // the graphs' reads).
  static constexpr const char* kHistory = "history";

  // Finished work is announced by posting `message` to `window`; its log lines are appended
  // to `windowLog` right before its Done runs.
  DriveLanes(HWND window, UINT message, CommandLog& windowLog, char decimalSeparator);
  // Drops the queued work and waits for the running one on every lane.
  ~DriveLanes();
  DriveLanes(const DriveLanes&) = delete;
  DriveLanes& operator=(const DriveLanes&) = delete;

  // Queues `work` on the lane named `lane` (a drive's device path, or kMachine); false once the
  // lanes are stopping.
  bool Post(const std::string& lane, Work work);
  // On the window thread, when `message` arrives: runs the Done of each finished work in the
  // order they finished. A Done may open a message box that delivers further outcomes.
  void Deliver();
  // Nothing queued, running or waiting to be delivered.
  bool Idle();
  // Waits with the window's messages flowing (and outcomes delivered) until `done` holds,
  // also once the application is ending: what is waited for is work already under way.
  void WaitWithMessages(const std::function<bool()>& done);
  // Runs `work` on `lane` and waits for it with the window's messages flowing (timers, device
  // changes, the tray and painting go on); for the steps of an action that must finish before
  // the action goes on. Returns what `work` returned.
  template <class Result>
  Result Await(const std::string& lane, std::function<Result(DriveContext&)> work);
  // The user's decimal separator, which every lane's drive object uses for version texts.
  char DecimalSeparator() const { return decimalSeparator_; }

 private:
  struct Lane {
    std::deque<Work> queue;
    bool running = false;
    std::thread thread;
  };
  struct Finished {
    CommandLog log;
    Done done;
  };
  void Serve(Lane& lane, bool machine);
  // Queues `done` with `log` for the window; `ending`: the lane whose work it ends.
  void Finish(CommandLog& log, Done done, Lane* ending);

  HWND window_;
  UINT message_;
  CommandLog& windowLog_;
  char decimalSeparator_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, std::unique_ptr<Lane>> lanes_;
  std::deque<Finished> finished_;
  std::unique_ptr<DiskEnumerator> enumerator_;  // used on the machine lane only
};

template <class Result>
Result DriveLanes::Await(const std::string& lane, std::function<Result(DriveContext&)> work) {
  auto result = std::make_shared<Result>();
  auto finished = std::make_shared<bool>(false);
  const bool posted = Post(lane, [work, result, finished](DriveContext& context) -> Done {
    *result = work(context);
    return [finished] { *finished = true; };
  });
  if (posted) WaitWithMessages([finished] { return *finished; });
  return std::move(*result);
}
