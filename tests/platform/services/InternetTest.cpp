// The internet client against a server of the test on the loopback
// interface: replies read whole in pieces, headers and status, redirects,
// error pages, and every way a request can fail without a reply.
#include "platform/services/Internet.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Pattern(size_t Size) {
  std::string S(Size, '\0');
  for (size_t I = 0; I < Size; ++I) S[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
  return S;
}

// Opens Url through a fresh root handle and reads the body in 1024-byte
// pieces; false (with the open's error kept) when the open failed.
struct TFailure {
  Cardinal Error = 0;
  std::string Text;
};
TFailure LastFailure;

bool Fetch(const std::string& Url, std::string& Body, std::string* Status = nullptr, std::string* Type = nullptr,
           Cardinal Access = INTERNET_OPEN_TYPE_PRECONFIG) {
  HINTERNET Root = InternetOpen("survey-test", Access, "", "", 0);
  EXPECT_NE(Root, nullptr);
  HINTERNET File = InternetOpenUrl(Root, Url, "", 0, 0);
  Body.clear();
  LastFailure = {InternetLastError(), InternetLastErrorText()};
  if (File) {
    char Buffer[1024];
    Cardinal Read = 0;
    while (InternetReadFile(File, Buffer, sizeof Buffer, Read) && Read > 0) Body.append(Buffer, Read);
    if (Status) {
      EXPECT_TRUE(HttpQueryInfo(File, HTTP_QUERY_STATUS_CODE, *Status));
    }
    if (Type) HttpQueryInfo(File, HTTP_QUERY_CONTENT_TYPE, *Type);
    EXPECT_TRUE(InternetCloseHandle(File));
  }
  EXPECT_TRUE(InternetCloseHandle(Root));
  return File != nullptr;
}

}  // namespace

TEST(Internet, RepliesAreReadWholeWithTheirStatusAndRedirectsAreFollowed) {
  const std::string Data = Pattern(5000);
  TLocalHttpServer Server([&](const THttpRequest& R) {
    if (R.Target == "/old") {
      THttpReply Moved = THttpReply::Error(302, "Found");
      Moved.Headers.push_back({"Location", "/picture?a=1"});
      return Moved;
    }
    if (R.Target == "/picture?a=1") return THttpReply::Ok("image/gif", Data);
    return THttpReply::Error(404, "Not Found", "<html>no such map</html>");
  });
  std::string Body, Status, Type;
  ASSERT_TRUE(Fetch(Server.Url("/old"), Body, &Status, &Type));
  EXPECT_EQ(Body, Data);
  EXPECT_EQ(Status, "200");
  EXPECT_EQ(Type, "image/gif");
  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 2u);
  EXPECT_EQ(Requests[1].Target, "/picture?a=1");
  EXPECT_EQ(Requests[0].Headers.at("user-agent"), "survey-test");

  // An error page opens like any reply: the caller asks for the status.
  ASSERT_TRUE(Fetch(Server.Url("/none"), Body, &Status, &Type));
  EXPECT_EQ(Status, "404");
  EXPECT_EQ(Type, "text/html");
  EXPECT_EQ(Body, "<html>no such map</html>");
}

TEST(Internet, LoopbackIsReachedDirectlyWhateverTheProxySettings) {
  // A proxy that does not exist: the system's settings name it, but the
  // loopback interface never goes through a proxy.
  const char* Old = std::getenv("http_proxy");
  const std::string Saved = Old ? Old : "";
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  TLocalHttpServer Server([](const THttpRequest&) { return THttpReply::Ok("text/plain", "here"); });
  std::string Body;
  EXPECT_TRUE(Fetch(Server.Url("/"), Body));
  EXPECT_EQ(Body, "here");
  if (Old) ::setenv("http_proxy", Saved.c_str(), 1);
  else ::unsetenv("http_proxy");
}

TEST(Internet, RequestsWithoutAReplyFailWithTheReason) {
  TRestore<TInternetLimits> Keep(InternetLimits);
  InternetLimits.TimeoutMs = 400;
  InternetLimits.MaxReplyBytes = 4000;
  TLocalHttpServer Server([](const THttpRequest& R) {
    THttpReply Reply = THttpReply::Ok("image/gif", Pattern(1000));
    if (R.Target == "/silent") Reply.Silent = true;
    if (R.Target == "/large") Reply.Body = Pattern(9000);
    if (R.Target == "/cut") Reply.DeclaredLength = 3000;
    return Reply;
  });
  int Closed = 0;
  {
    TLocalHttpServer Gone([](const THttpRequest&) { return THttpReply(); });
    Closed = Gone.Port();
  }
  const struct {
    std::string Url;
    Cardinal Error;
    std::string Says;
  } Cases[] = {
      {Server.Url("/silent"), ERROR_INTERNET_TIMEOUT, "did not answer within 0.4"},
      {Server.Url("/large"), ERROR_INTERNET_REPLY_TOO_LARGE, "larger than 4000 bytes"},
      {Server.Url("/cut"), ERROR_INTERNET_CONNECTION_RESET, "before its reply was complete"},
      {"http://127.0.0.1:" + std::to_string(Closed) + "/", ERROR_INTERNET_CANNOT_CONNECT, "refused"},
      {"ftp://127.0.0.1/map.gif", ERROR_INTERNET_UNRECOGNIZED_SCHEME, "\"ftp\""},
      {"http://", ERROR_INTERNET_INVALID_URL, "not a valid URL"},
  };
  for (const auto& C : Cases) {
    // Only the silent server is waited for to the end: the others answer,
    // however slowly a loaded machine lets them.
    InternetLimits.TimeoutMs = C.Error == ERROR_INTERNET_TIMEOUT ? 400 : 30000;
    std::string Body;
    EXPECT_FALSE(Fetch(C.Url, Body)) << C.Url;
    EXPECT_EQ(LastFailure.Error, C.Error) << C.Url;
    EXPECT_NE(LastFailure.Text.find(C.Says), std::string::npos) << LastFailure.Text;
  }
}

TEST(Internet, HandlesAreCheckedAndFreedOnce) {
  TLocalHttpServer Server([](const THttpRequest&) { return THttpReply::Ok("text/plain", "x"); });
  HINTERNET Root = InternetOpen("t", INTERNET_OPEN_TYPE_DIRECT, "", "", 0);
  HINTERNET File = InternetOpenUrl(Root, Server.Url("/"), "X-Extra: 1\r\n", 0, 0);
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(Server.Requests().at(0).Headers.at("x-extra"), "1");
  char C;
  Cardinal Read = 7;
  EXPECT_FALSE(InternetReadFile(Root, &C, 1, Read));  // a root handle holds no reply
  EXPECT_EQ(Read, 0u);
  EXPECT_EQ(InternetOpenUrl(File, Server.Url("/"), "", 0, 0), nullptr);
  // Closing the root frees the URL's handle with it.
  EXPECT_TRUE(InternetCloseHandle(Root));
  EXPECT_FALSE(InternetCloseHandle(File));
  EXPECT_FALSE(InternetCloseHandle(Root));
  EXPECT_EQ(InternetOpen("t", 7, "", "", 0), nullptr);
}
