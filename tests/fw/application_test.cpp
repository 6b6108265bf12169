// The framework's message-handler guard: an exception that escapes a handler is swallowed
// and the message answers the application's ProcessWndProcException().
#include "fw/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CountingApp : public fw::Application {
 public:
  int InitInstance() override { return 0; }
  long ProcessWndProcException() override {
    ++swallowed;
    return 7;
  }
  int swallowed = 0;
};

TEST(CallMessageHandler, SwallowsAnEscapingExceptionIntoTheApplicationsResult) {
  EXPECT_EQ(fw::CallMessageHandler([] { throw std::runtime_error("handler failed"); }), 0);
  CountingApp app;
  bool ran = false;
  EXPECT_EQ(fw::CallMessageHandler([&ran] { ran = true; }), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(fw::CallMessageHandler([] { throw std::runtime_error("handler failed"); }), 7);
  EXPECT_EQ(fw::CallMessageHandler([] { throw 42; }), 7);
  EXPECT_EQ(app.swallowed, 2);
}

}  // namespace
