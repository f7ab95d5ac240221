#include "platform/thread_start.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <future>

namespace qxd::test {
namespace {

// The processors the started thread may use once it runs.
cpu_set_t AffinityOfStartedThread() {
  std::promise<cpu_set_t> seen;
  std::future<cpu_set_t> answer = seen.get_future();
  EXPECT_TRUE(StartThreadBeside([&seen] {
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof set, &set);
    seen.set_value(set);
  }));
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return answer.get();
}

// The thread runs its work and is then free to use every processor its creator may
// use, also when that is a single one (nothing else to start it on).
TEST(ThreadStartTest, RunsWithTheCreatorsProcessors) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t seen = AffinityOfStartedThread();
  EXPECT_TRUE(CPU_EQUAL(&seen, &all));

  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
  seen = AffinityOfStartedThread();
  const int processors = ProcessorsToRunOn();
  pthread_setaffinity_np(pthread_self(), sizeof all, &all);
  EXPECT_TRUE(CPU_EQUAL(&seen, &one));
  EXPECT_EQ(processors, 1);
  EXPECT_EQ(ProcessorsToRunOn(), CPU_COUNT(&all));
}

}  // namespace
}  // namespace qxd::test
