#include "host/threads/render_thread.h"

namespace host {

namespace {

thread_local bool inFreeFrame = false;

}  // namespace

RenderThread::RenderThread(std::function<void()> freeFrame,
                           std::chrono::microseconds freeFrameInterval)
    : freeFrame_(std::move(freeFrame)), interval_(freeFrameInterval) {
  thread_ = std::thread([this] { Loop(); });
}

RenderThread::~RenderThread() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool RenderThread::InFreeFrame() {
  return inFreeFrame;
}

void RenderThread::RunInStep(const std::function<void()>& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // One game thread hands over one job at a time.
  done_.wait(lock, [this] { return job_ == nullptr; });
  job_ = &job;
  const std::uint64_t ticket = jobsDone_ + 1;
  wake_.notify_all();
  done_.wait(lock, [this, ticket] { return jobsDone_ >= ticket; });
}

void RenderThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, interval_, [this] { return stop_ || job_ != nullptr; });
    if (stop_) return;
    if (job_) {
      const std::function<void()>& job = *job_;
      lock.unlock();
      job();
      lock.lock();
      job_ = nullptr;
      ++jobsDone_;
      done_.notify_all();
      continue;
    }
    lock.unlock();
    {
      const std::lock_guard<std::mutex> frame(freeFrameLock_);
      inFreeFrame = true;
      freeFrame_();
      inFreeFrame = false;
    }
    freeFrames_.fetch_add(1, std::memory_order_relaxed);
    lock.lock();
  }
}

}  // namespace host
