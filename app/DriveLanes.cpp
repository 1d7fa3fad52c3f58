#include "app/DriveLanes.h"

#include "ui/Application.h"

DriveLanes::DriveLanes(HWND window, UINT message, CommandLog& windowLog, char decimalSeparator)
    : window_(window), message_(message), windowLog_(windowLog), decimalSeparator_(decimalSeparator) {}

DriveLanes::~DriveLanes() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (auto& [name, lane] : lanes_) lane->queue.clear();
  }
  wake_.notify_all();
  for (auto& [name, lane] : lanes_)
    if (lane->thread.joinable()) lane->thread.join();
}

bool DriveLanes::Post(const std::string& name, Work work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  std::unique_ptr<Lane>& lane = lanes_[name];
  if (!lane) {
    lane = std::make_unique<Lane>();
    lane->queue.push_back(std::move(work));
    Lane* served = lane.get();
    const bool machine = name == kMachine;
    lane->thread = std::thread([this, served, machine] { Serve(*served, machine); });
    return true;
  }
  lane->queue.push_back(std::move(work));
  wake_.notify_all();
  return true;
}

void DriveLanes::Serve(Lane& lane, bool machine) {
  DriveContext context;
  context.device.decimalSeparator = decimalSeparator_;
  context.report = [this, &context](std::function<void()> done) { Finish(context.log, std::move(done), nullptr); };
  if (machine) {
    enumerator_ = std::make_unique<DiskEnumerator>();
    enumerator_->DisableFirmwareFilter();
    context.enumerator = enumerator_.get();
  }
  for (;;) {
    Work work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !lane.queue.empty(); });
      if (stopping_) break;
      work = std::move(lane.queue.front());
      lane.queue.pop_front();
      lane.running = true;
    }
    Done done;
    try {
      done = work(context);
    } catch (const std::exception& error) {
      DiskDevice::AddLog(context.log, std::string("Drive request failed: ") + error.what(),
                         LogColour::Red);
    } catch (...) {
      DiskDevice::AddLog(context.log, "Drive request failed", LogColour::Red);
    }
    Finish(context.log, std::move(done), &lane);
  }
  if (machine) enumerator_.reset();
}

void DriveLanes::Finish(CommandLog& log, Done done, Lane* ending) {
  {
    // One step, so that Idle() never sees the work neither running nor finished.
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back({std::move(log), std::move(done)});
    if (ending) ending->running = false;
  }
  log.clear();
  PostMessageA(window_, message_, 0, 0);
}

void DriveLanes::Deliver() {
  for (;;) {
    Finished finished;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finished_.empty()) return;
      finished = std::move(finished_.front());
      finished_.pop_front();
    }
    windowLog_.insert(windowLog_.end(), finished.log.begin(), finished.log.end());
    if (finished.done) finished.done();
  }
}

bool DriveLanes::Idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!finished_.empty()) return false;
  for (auto& [name, lane] : lanes_)
    if (lane->running || !lane->queue.empty()) return false;
  return true;
}

void DriveLanes::WaitWithMessages(const std::function<bool()>& done) {
  while (!done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    ui::Application->ProcessMessages();
    Deliver();  // also when another window's loop took the announcement
  }
}
