// The life of the process after start-up: it goes on while a form is loaded,
// shown or hidden, and ends with the unload of the last one.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/process_lifetime.h"
#include "forms/widgets/form.h"

namespace qxd::test {
namespace {

TEST(LifetimeTest, AHiddenFormKeepsTheProcessUntilItIsUnloaded) {
  Form hidden("Hidden");
  Form shown("Shown");
  hidden.Load();
  shown.Show();
  std::vector<std::string> order;
  QTimer::singleShot(20, [&] {
    shown.Unload();
    order.push_back("shown unloaded");
  });
  QTimer::singleShot(80, [&] {
    order.push_back("hidden still loaded: " + std::string(hidden.Loaded() ? "yes" : "no"));
    hidden.Unload();
  });
  RunWhileFormsLoaded();
  EXPECT_EQ(order, (std::vector<std::string>{"shown unloaded", "hidden still loaded: yes"}));
  EXPECT_TRUE(LoadedForms().empty());
}

TEST(LifetimeTest, WithoutAFormItEndsAtOnce) {
  ASSERT_TRUE(LoadedForms().empty());
  RunWhileFormsLoaded();
}

}  // namespace
}  // namespace qxd::test
