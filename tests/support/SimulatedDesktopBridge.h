/*
 * Stands in for the desktop bridge in tests, which set the expected calls and their answers
 * through gmock; no method reaches the base class's own code unless a test's action calls it.
 */
#pragma once

#include <gmock/gmock.h>

#include "engine/platform/DesktopPhoneBridge.h"

namespace testsupport {

// The desktop bridge with every call mocked: as a StrictMock, any call it receives fails the test.
class SimulatedDesktopBridge : public engine::DesktopPhoneBridge {
public:
    using StringList = std::optional<std::vector<std::string>>;
    MOCK_METHOD(StringList, QueryLauncherActivities, (), (override));
    MOCK_METHOD(std::optional<std::string>, GetApplicationLabel, (const std::string&), (override));
    MOCK_METHOD(std::optional<std::string>, GetIcon, (const std::string&), (override));
    MOCK_METHOD(LaunchStatus, StartPackage, (const std::string&), (override));
    MOCK_METHOD(bool, StartMainSelector, (const std::string&), (override));
    MOCK_METHOD(bool, StartIntentAction, (const std::string&), (override));
    MOCK_METHOD(bool, OpenLink, (const std::string&), (override));
    // Without an action set, gmock answers with an empty optional, which is distinct from a
    // definite false.
    MOCK_METHOD(std::optional<bool>, IsPermissionGranted, (const std::string&), (override));
    MOCK_METHOD(bool, RequestPermission, (const std::string&), (override));
    MOCK_METHOD(bool, Quit, (), (override));
    MOCK_METHOD(bool, Restart, (const std::string&), (override));
    // The mock doesn't call the callback by itself; a test that needs the review's result must
    // invoke it from an action.
    MOCK_METHOD(bool, RequestReview, (std::function<void(bool)>), (override));
    MOCK_METHOD(bool, LaunchReview, (), (override));
    MOCK_METHOD(void, Poll, (), (override));
};

}  // namespace testsupport
