/*
 * Keeps one request's completion and cancel state under its mutex: Complete records status and
 * byte count once and wakes waiters, and Cancel marks the request and runs its cancel routine.
 * Each routine is moved out under the lock and called after the lock is released, so it may call
 * back into the request without deadlock.
 */
#include "lvdrv/kernel/irp.h"

namespace lvdrv::kernel {

void Irp::SetCompletionRoutine(CompletionRoutine routine) {
  std::lock_guard lock(mutex_);
  completion_routine_ = std::move(routine);
}

bool Irp::Complete(NTSTATUS status, std::size_t information) {
  CompletionRoutine routine;
  {
    std::lock_guard lock(mutex_);
    if (completed_) return false;
    completed_ = true;
    status_ = status;
    // Example: a read with a 4-byte output completed with information 10 reports 4; a write keeps
    // its count, as it is not bounded by output.
    if (information > output.size() && major_ != IrpMajor::kWrite) information = output.size();
    information_ = information;
    // Dropping the cancel routine here ensures it cannot run once the request is complete.
    cancel_routine_ = nullptr;
    routine = std::move(completion_routine_);
  }
  if (routine) routine(*this);
  completed_cv_.notify_all();
  return true;
}

bool Irp::IsComplete() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

NTSTATUS Irp::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::size_t Irp::information() const {
  std::lock_guard lock(mutex_);
  return information_;
}

void Irp::WaitForCompletion() const {
  std::unique_lock lock(mutex_);
  completed_cv_.wait(lock, [&] { return completed_; });
}

bool Irp::WaitForCompletion(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return completed_cv_.wait_for(lock, limit, [&] { return completed_; });
}

bool Irp::SetCancelRoutine(CancelRoutine routine) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  cancel_routine_ = std::move(routine);
  return true;
}

bool Irp::ClearCancelRoutine() {
  std::lock_guard lock(mutex_);
  // False means Cancel has already taken the routine, so the driver must leave completion to that
  // routine.
  if (cancel_taken_) return false;
  cancel_routine_ = nullptr;
  return true;
}

void Irp::Cancel() {
  CancelRoutine routine;
  {
    std::lock_guard lock(mutex_);
    if (completed_ || cancelled_) return;
    cancelled_ = true;
    routine = std::move(cancel_routine_);
    cancel_routine_ = nullptr;
    // A request cancelled with no routine set is only marked: SetCancelRoutine then fails, and
    // ClearCancelRoutine still returns true.
    cancel_taken_ = static_cast<bool>(routine);
  }
  // shared_from_this needs the request to be owned by a shared_ptr, as Make provides.
  if (routine) routine(shared_from_this());
}

bool Irp::IsCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

}  // namespace lvdrv::kernel
