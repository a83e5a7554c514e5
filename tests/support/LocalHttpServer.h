/*
 * Accepts connections, parses each request head and writes back the reply that a test's callback
 * returns, so that client code can be run against answers the test controls. The constructor has
 * the socket listening before it starts the thread, so Url() is valid and clients can connect as
 * soon as it returns. Serve() takes a connection through ReadRequest(), records the request, calls
 * the handler and sends the reply. The two threads share FStop, which is atomic, and FRequests,
 * guarded by FMutex.
 */
#pragma once
// A small HTTP server for tests, on a port of the loopback interface that the
// system picks (so that test programs running side by side never share one),
// answering on its own thread with what the test's handler says. It keeps the
// requests it got. One connection at a time, each closed after its reply.
//
//   TLocalHttpServer Server([](const THttpRequest& R) { return THttpReply::Ok("image/gif", Bytes); });
//   Download(Server.Url("/maps/api/staticmap?..."));
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct THttpRequest {
  std::string Method, Target;  // the target is the path with its query
  std::map<std::string, std::string> Headers;  // names in lower case
};

struct THttpReply {
  int Status = 200;
  std::string Reason = "OK";
  std::string ContentType;
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;
  bool Silent = false;        // read the request, then never answer
  int DeclaredLength = -1;    // a Content-Length other than the body's (a cut reply)

  static THttpReply Ok(const std::string& Type, std::string Body) {
    THttpReply R;
    R.ContentType = Type;
    R.Body = std::move(Body);
    return R;
  }
  static THttpReply Error(int Status, const std::string& Reason, const std::string& Page = "error") {
    THttpReply R;
    R.Status = Status;
    R.Reason = Reason;
    R.ContentType = "text/html";
    R.Body = Page;
    return R;
  }
};

class TLocalHttpServer {
public:
  using THandler = std::function<THttpReply(const THttpRequest&)>;

  explicit TLocalHttpServer(THandler Handler) : FHandler(std::move(Handler)) {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) throw std::runtime_error("test server: no socket");
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = 0;
    socklen_t Len = sizeof A;
    // The order matters: getsockname overwrites A with the port that bind was given in place of 0.
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || ::listen(FListen, 8) != 0 ||
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &Len) != 0) {
      ::close(FListen);
      throw std::runtime_error("test server: cannot listen on the loopback interface");
    }
    FPort = ntohs(A.sin_port);
    // Started last, when every member is built and nothing after it can throw; the lambda keeps
    // this, which is why the object cannot be copied.
    FThread = std::thread([this] { Serve(); });
  }
  ~TLocalHttpServer() {
    FStop = true;
    // Joined before the sockets are closed, since Serve() uses FListen and FHeld without a lock. A
    // handler still running is waited for.
    FThread.join();
    for (int S : FHeld) ::close(S);
    ::close(FListen);
  }
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  int Port() const { return FPort; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(FPort); }
  std::string Url(const std::string& Target) const { return "http://" + Host() + Target; }
  std::vector<THttpRequest> Requests() const {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FRequests;
  }

private:
  void Serve() {
    while (!FStop) {
      pollfd P{FListen, POLLIN, 0};
      // Waits at most 20 ms at a time, so that FStop is seen even when no client comes.
      if (::poll(&P, 1, 20) <= 0) continue;
      const int S = ::accept(FListen, nullptr, nullptr);
      if (S < 0) continue;
      THttpRequest Request;
      if (!ReadRequest(S, Request)) {
        ::close(S);
        continue;
      }
      {
        std::lock_guard<std::mutex> Lock(FMutex);
        // Recorded before the reply goes out: a client that has its answer finds its request in
        // Requests(). One that ReadRequest() refused is neither recorded nor answered.
        FRequests.push_back(Request);
      }
      // Runs on the server's thread with FMutex released, so a handler may call Requests(); an
      // exception leaving it would end the program.
      const THttpReply Reply = FHandler(Request);
      if (Reply.Silent) {
        // Left open so that the client meets its own timeout rather than a closed connection,
        // while the loop serves others.
        FHeld.push_back(S);  // closed when the server ends
        continue;
      }
      std::string Out = "HTTP/1.1 " + std::to_string(Reply.Status) + " " + Reply.Reason + "\r\n";
      if (!Reply.ContentType.empty()) Out += "Content-Type: " + Reply.ContentType + "\r\n";
      for (const auto& H : Reply.Headers) Out += H.first + ": " + H.second + "\r\n";
      // With a DeclaredLength of 100 and a body of 10 bytes, the client sees the connection end 90
      // bytes short; 0 counts as declared too.
      Out += "Content-Length: " +
             std::to_string(Reply.DeclaredLength >= 0 ? static_cast<size_t>(Reply.DeclaredLength) : Reply.Body.size()) +
             "\r\nConnection: close\r\n\r\n" + Reply.Body;
      for (size_t Sent = 0; Sent < Out.size();) {
        // May take only part of the data, hence the loop. MSG_NOSIGNAL makes a client that hung up
        // an error here instead of a SIGPIPE that kills the test program.
        const ssize_t N = ::send(S, Out.data() + Sent, Out.size() - Sent, MSG_NOSIGNAL);
        if (N <= 0) break;
        Sent += static_cast<size_t>(N);
      }
      ::shutdown(S, SHUT_WR);
      ::close(S);
    }
  }

  bool ReadRequest(int S, THttpRequest& Request) {
    std::string In;
    char Buffer[4096];
    while (In.find("\r\n\r\n") == std::string::npos) {
      pollfd P{S, POLLIN, 0};
      // Each wait for more data lasts up to 2 seconds, and FStop is looked at only between waits.
      if (FStop || ::poll(&P, 1, 2000) <= 0 || In.size() > 65536) return false;
      const ssize_t N = ::recv(S, Buffer, sizeof Buffer, 0);
      if (N <= 0) return false;
      In.append(Buffer, static_cast<size_t>(N));
    }
    size_t Line = In.find("\r\n");
    const std::string First = In.substr(0, Line);
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4. A line with fewer than two spaces is refused.
    const size_t Space1 = First.find(' '), Space2 = First.rfind(' ');
    if (Space1 == std::string::npos || Space2 == Space1) return false;
    Request.Method = First.substr(0, Space1);
    Request.Target = First.substr(Space1 + 1, Space2 - Space1 - 1);
    for (size_t At = Line + 2; At < In.size();) {
      const size_t End = In.find("\r\n", At);
      // An empty line ends the headers; what follows it is not kept.
      if (End == std::string::npos || End == At) break;
      const std::string H = In.substr(At, End - At);
      const size_t Colon = H.find(':');
      if (Colon != std::string::npos) {
        std::string Name = H.substr(0, Colon);
        for (char& C : Name) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        const size_t V = H.find_first_not_of(' ', Colon + 1);
        // Leading spaces are dropped, and a repeated name keeps its last value.
        Request.Headers[Name] = V == std::string::npos ? "" : H.substr(V);
      }
      At = End + 2;
    }
    return true;
  }

  THandler FHandler;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::vector<int> FHeld;
  mutable std::mutex FMutex;
  std::vector<THttpRequest> FRequests;
};
