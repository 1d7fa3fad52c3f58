#include "platform/sim/SelfTestModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

double SelfTestModel::Clock(double simulated) const {
  if (!realTime) return simulated;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - made_).count();
}

void SelfTestModel::Settle(double now) {
  if (!running_) return;
  if (failing && now >= started_ + duration_ * failAt) {
    End(SelfTestEnd::Failed, now, started_ + duration_ * failAt);
    return;
  }
  if (now >= started_ + duration_) End(SelfTestEnd::Passed, now, started_ + duration_);
}

void SelfTestModel::End(SelfTestEnd end, double now, double at) {
  (void)now;
  SelfTestOutcome outcome;
  outcome.test = test_;
  outcome.end = end;
  const double left = duration_ <= 0 ? 0 : 1.0 - (at - started_) / duration_;
  // Whole tens, as the ATA status nibble counts them.
  outcome.remainingPercent =
      end == SelfTestEnd::Passed ? 0 : static_cast<int>(std::ceil(std::max(0.0, left) * 10)) * 10;
  outcome.powerOnHours = HoursAt(at);
  if (end == SelfTestEnd::Failed) outcome.failingLba = failLba;
  history_.push_back(outcome);
  running_ = false;
}

void SelfTestModel::Start(uint8_t test, double now) {
  now = Clock(now);
  Settle(now);
  if (running_) End(SelfTestEnd::Aborted, now, now);  // a new test replaces the running one
  running_ = true;
  test_ = test;
  started_ = now;
  duration_ = test == 2 ? extendedSeconds : shortSeconds;
}

bool SelfTestModel::Abort(double now) {
  now = Clock(now);
  Settle(now);
  if (!running_) return false;
  End(SelfTestEnd::Aborted, now, now);
  return true;
}

void SelfTestModel::Interrupt(double now) {
  now = Clock(now);
  Settle(now);
  if (running_) End(SelfTestEnd::Interrupted, now, now);
}

bool SelfTestModel::Running(double now) {
  now = Clock(now);
  Settle(now);
  return running_;
}

uint8_t SelfTestModel::RunningTest(double now) { return Running(now) ? test_ : 0; }

int SelfTestModel::PercentDone(double now) {
  now = Clock(now);
  if (!Running(now) || duration_ <= 0) return 0;
  return std::min(99, static_cast<int>((now - started_) / duration_ * 100));
}

const std::vector<SelfTestOutcome>& SelfTestModel::History(double now) {
  now = Clock(now);
  Settle(now);
  return history_;
}

}  // namespace sim
