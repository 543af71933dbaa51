/*
 * Checks how the service client reports trouble: answers of an unexpected shape or size, a paused
 * or stopped service, a refused host, a client destroyed mid-request and an unusable identity. Two
 * outcomes must be kept apart. A request that was started but got no usable answer finishes with a
 * reply whose networkError is set, while one that could not be built or had no client ends as a
 * failed task. No test here logs in, so the identity starts out empty.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "shop/ServiceClientFixture.h"

namespace shoptest {
namespace {

using quilby::CHANNELTYPE;
using quilby::ExtensionMethods;
using quilby::SearchRequest;

using WebRequestFailuresTest = ServiceClientTest;

TEST_F(WebRequestFailuresTest, AnswersOfTheWrongShapeReadAsEmpty) {
    // No route takes an empty id: the service's answer has no body at all.
    const WebReply empty = Await(WebRequestController::SendGetAnimation(""));
    EXPECT_EQ(empty.statusCode, 404);
    EXPECT_TRUE(empty.body.empty());
    EXPECT_EQ(ExtensionMethods::GetJsonResponse(empty), nlohmann::json::object());
    EXPECT_EQ(ExtensionMethods::GetJsonArrayResponse(empty), nlohmann::json::array());

    // Without a log-in the service answers with a JSON object holding "error", which the array
    // reader must turn into an empty array.
    const WebReply object = Await(WebRequestController::SendCheckLogin());
    ASSERT_TRUE(ExtensionMethods::GetJsonResponse(object).contains("error"));
    EXPECT_EQ(ExtensionMethods::GetJsonArrayResponse(object), nlohmann::json::array());
}

TEST_F(WebRequestFailuresTest, AnAnswerPastItsBoundIsRefused) {
    controller->maxAnswerBytes = 16;
    engine::LogCapture log;
    const WebReply search = Await(WebRequestController::SendSearchAnimation(SearchRequest{.search = "cat"}));
    EXPECT_TRUE(search.networkError);
    // An oversized answer is dropped whole: neither its status nor the part already read reaches
    // the caller.
    EXPECT_EQ(search.statusCode, 0);
    EXPECT_TRUE(search.body.empty());
    EXPECT_TRUE(log.Contains("Error while sending to server: the answer is larger than 16 bytes"));
    // The 16 byte limit on answers is still set, yet this error answer is read normally.
    EXPECT_TRUE(Await(WebRequestController::SendDownloadAnimation("none", CHANNELTYPE::ICON)).httpError)
        << "packages have a bound of their own";
    // With the package limit lowered too, the same request changes from an HTTP error to a network
    // error.
    controller->maxPackageBytes = 16;
    EXPECT_TRUE(Await(WebRequestController::SendDownloadAnimation("none", CHANNELTYPE::ICON)).networkError);
}

TEST_F(WebRequestFailuresTest, AServiceThatNeverAnswersEndsInTheTimeOut) {
    controller->timeoutSeconds = 0.3;
    // A paused service stays in place but does not answer, so the time limit has to end the wait,
    // unlike the stopped service in the next test.
    service.Pause();
    engine::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    const WebReply reply = Await(WebRequestController::SendCheckLogin());
    const auto waited = std::chrono::steady_clock::now() - started;
    service.Resume();
    EXPECT_TRUE(reply.networkError);
    EXPECT_FALSE(reply.httpError);
    EXPECT_EQ(reply.statusCode, 0);
    EXPECT_NE(reply.errorText.find("timed out"), std::string::npos) << reply.errorText;
    EXPECT_TRUE(log.Contains("Error while sending to server: " + reply.errorText));
    // Ten times the 0.3 second limit, which leaves room for a slow machine while still proving
    // that the shortened limit was used.
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(WebRequestFailuresTest, ARefusedConnectionIsANetworkError) {
    ASSERT_EQ(service.Stop(), 0);
    engine::LogCapture log;
    const WebReply reply = Await(WebRequestController::SendGetMessages());
    EXPECT_TRUE(reply.networkError);
    EXPECT_FALSE(reply.errorText.empty());
    EXPECT_TRUE(log.Contains("Error while sending to server: " + reply.errorText));
    EXPECT_FALSE(log.Contains("Received: "));
}

TEST_F(WebRequestFailuresTest, PlainHttpToAnotherMachineIsNeverSent) {
    controller->host = "http://192.0.2.1:8765";
    engine::LogCapture log;
    const auto task = WebRequestController::SendCheckLogin();
    // Nothing has been stepped since the call, so being done already means the refusal happened
    // inside it.
    ASSERT_TRUE(task.IsDone()) << "refused before any connection";
    EXPECT_TRUE(task.Result().networkError);
    EXPECT_TRUE(log.Contains("Error while sending to server: plain http is only for this machine"));
}

TEST_F(WebRequestFailuresTest, RequestsInFlightEndAsNetworkErrorsWhenTheClientGoes) {
    // Pausing keeps the request unanswered, so it is still in flight when the client's node is
    // destroyed.
    service.Pause();
    const auto task = WebRequestController::SendCheckLogin();
    Step(3);
    ASSERT_EQ(WebRequestController::RequestsInFlight(), 1);
    engine::Destroy(controller->GetNode());
    Step();
    service.Resume();
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.Result().networkError);
    EXPECT_EQ(task.Result().errorText, "the service client stopped");

    // Unlike the request that was under way, which gets a reply with an error text, this one ends
    // as a failed task.
    const auto orphan = WebRequestController::SendCheckLogin();
    EXPECT_TRUE(orphan.Failed()) << "with no client a request cannot start";
}

TEST_F(WebRequestFailuresTest, AnIdentityThatWouldBreakTheRequestFailsIt) {
    // A carriage return and line feed end a header line, so sent as it stands this id would add a
    // second UserAuth header. The empty request list shows that nothing went out.
    identity.userId = "abc\r\nUserAuth: forged";
    const auto task = WebRequestController::SendCheckLogin();
    Finish(task);
    EXPECT_TRUE(task.Failed());
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace shoptest
