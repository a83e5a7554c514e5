// The internet client over the toolkit's network access: one access manager
// per root handle, each URL fetched whole into its handle and then read out
// in pieces.
#include "platform/services/Internet.h"

#include "platform/controls/qt_Window.h"
#include "platform/rtl/FloatText.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

// Read afresh by each InternetOpenUrl, so a change applies from the next open.
TInternetLimits InternetLimits;

// One type serves both kinds of handle, and Manager tells them apart: set in a root, null in a
// URL's handle. IsRoot and IsUrl rest on this.
struct TInternetHandleTag {
  // The root handle's network access; null in a URL's handle.
  std::unique_ptr<QNetworkAccessManager> Manager;
  std::string Agent;
  // Set only in a URL's handle; closing that handle uses it to leave the root's Opened set.
  TInternetHandleTag* Root = nullptr;
  std::set<TInternetHandleTag*> Opened;  // a root's URL handles
  // A URL's reply.
  QByteArray Body;
  // Offset of the next unread byte in Body, from 0 to Body.size(); only InternetReadFile moves it.
  qsizetype Position = 0;
  Integer Status = 0;
  std::string StatusText;
  std::vector<std::pair<std::string, std::string>> Headers;
};

namespace {

// One error state is shared by all handles. A later successful open, read or query clears it, so
// it must be read right after the call that failed.
Cardinal LastError = 0;
std::string LastErrorText;

// Every handle not yet closed. Callers' pointers are looked up here before they are dereferenced,
// so a closed handle is refused without reading its freed memory.
std::set<TInternetHandleTag*>& LiveHandles() {
  static std::set<TInternetHandleTag*> Handles;
  return Handles;
}

// Records the error and passes Result through, so a caller can fail in one return statement.
// Callers returning a handle name T themselves, because nullptr alone would deduce the wrong type.
template <class T>
T Fail(Cardinal Code, const std::string& Text, T Result) {
  LastError = Code;
  LastErrorText = Text;
  return Result;
}

void Succeed() {
  LastError = 0;
  LastErrorText.clear();
}

bool IsLoopback(const QString& Host) {
  if (Host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  const QHostAddress Address(Host);
  return !Address.isNull() && Address.isLoopback();
}

// The proxy of each request: none for loopback addresses and the bypass list,
// else by the access type.
class TProxyFactory : public QNetworkProxyFactory {
public:
  TProxyFactory(Cardinal AccessType, const std::string& Proxy, const std::string& Bypass)
      : FAccessType(AccessType) {
    const QString P = QString::fromStdString(Proxy).trimmed();
    if (!P.isEmpty()) {
      // The added scheme lets the URL parser split "proxyhost:3128" into host and port. Without a
      // port, 80 is used.
      const QUrl U = QUrl::fromUserInput(P.contains("://") ? P : "http://" + P);
      FProxy = QNetworkProxy(QNetworkProxy::HttpProxy, U.host(), static_cast<quint16>(U.port(80)));
    }
    // "alpha; beta" gives two entries. They are kept in lower case because queryProxy compares
    // them with a lower-cased host, as whole names and without wildcards.
    for (const QString& Host : QString::fromStdString(Bypass).split(QRegularExpression("[;\\s]+"), Qt::SkipEmptyParts))
      FBypass.push_back(Host.toLower());
  }
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& Query) override {
    const QString Host = Query.peerHostName().toLower();
    // Loopback and bypassed hosts are tested first, so they go direct even when a proxy is named.
    if (IsLoopback(Host) || std::find(FBypass.begin(), FBypass.end(), Host) != FBypass.end() ||
        FAccessType == INTERNET_OPEN_TYPE_DIRECT)
      return {QNetworkProxy(QNetworkProxy::NoProxy)};
    // With an empty proxy name FProxy keeps its initial NoProxy value, so this type then connects
    // directly too.
    if (FAccessType == INTERNET_OPEN_TYPE_PROXY) return {FProxy};
    return systemProxyForQuery(Query);
  }

private:
  Cardinal FAccessType;
  QNetworkProxy FProxy{QNetworkProxy::NoProxy};
  std::vector<QString> FBypass;
};

// The order of the tests matters: Manager may be read only once the handle is known to be live.
bool IsRoot(TInternetHandleTag* H) { return H && LiveHandles().count(H) && H->Manager; }
bool IsUrl(TInternetHandleTag* H) { return H && LiveHandles().count(H) && !H->Manager; }

// Why no reply came, in words that name no URL (a URL may carry a key).
std::pair<Cardinal, std::string> NetworkFailure(QNetworkReply::NetworkError Error, const QString& Host) {
  const std::string Server = "the server " + Host.toStdString();
  // Only the host goes into the texts. Errors that belong to a reply with a status do not get
  // here, as InternetOpenUrl lets them through IsStatusError first.
  switch (Error) {
    case QNetworkReply::ConnectionRefusedError:
      return {ERROR_INTERNET_CANNOT_CONNECT, Server + " refused the connection"};
    case QNetworkReply::HostNotFoundError:
      return {ERROR_INTERNET_NAME_NOT_RESOLVED, "the name " + Host.toStdString() +
                                                    " could not be resolved (no network, or no such server)"};
    case QNetworkReply::TimeoutError:
      return {ERROR_INTERNET_TIMEOUT, Server + " did not answer in time"};
    case QNetworkReply::RemoteHostClosedError:
      return {ERROR_INTERNET_CONNECTION_RESET, Server + " closed the connection before its reply was complete"};
    case QNetworkReply::SslHandshakeFailedError:
      return {ERROR_INTERNET_SECURITY_FAILURE, "the secure connection to " + Server + " failed"};
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
      return {ERROR_HTTP_REDIRECT_FAILED, Server + "'s redirections could not be followed"};
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
      return {ERROR_HTTP_INVALID_SERVER_RESPONSE, Server + " did not answer in HTTP"};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return {ERROR_INTERNET_CANNOT_CONNECT, "the network cannot be reached"};
    default:
      // The range test relies on the toolkit numbering its proxy errors consecutively, apart from
      // the connection errors handled above.
      if (Error >= QNetworkReply::ProxyConnectionRefusedError && Error <= QNetworkReply::UnknownProxyError)
        return {ERROR_INTERNET_CANNOT_CONNECT, "the proxy server could not be used"};
      return {ERROR_INTERNET_CONNECTION_ABORTED, "the request to " + Server + " failed"};
  }
}

// Errors the toolkit reports for a reply that came whole with an error
// status: such a reply opens like any other.
bool IsStatusError(QNetworkReply::NetworkError Error) {
  // The ranges cover the toolkit's errors for 4xx and 5xx replies, so a 404 page opens and its
  // status can be queried. Proxy authentication (407) is numbered among the proxy errors and must
  // be named separately.
  return Error == QNetworkReply::NoError ||
         (Error >= QNetworkReply::ContentAccessDenied && Error <= QNetworkReply::UnknownContentError) ||
         (Error >= QNetworkReply::InternalServerError && Error <= QNetworkReply::UnknownServerError) ||
         Error == QNetworkReply::ProxyAuthenticationRequiredError;
}

bool BodyCutShort(const QNetworkReply& Reply, qsizetype Received, int Status) {
  // These statuses carry no body, yet a 304 may declare the length of the resource it stands for,
  // which would look like a cut reply.
  if (Status == 204 || Status == 304 || (Status >= 100 && Status < 200)) return false;
  const QByteArray Encoding = Reply.rawHeader("Content-Encoding").trimmed().toLower();
  if (!Encoding.isEmpty() && Encoding != "identity") return false;
  bool Valid = false;
  const qlonglong Declared = Reply.rawHeader("Content-Length").trimmed().toLongLong(&Valid);
  // With 1000 bytes declared, 600 received is cut short and 1000 is whole. A missing or unreadable
  // length proves nothing and counts as whole.
  return Valid && Declared > Received;
}

// Leaves the root's Opened set alone; InternetCloseHandle takes care of that before calling.
void Release(TInternetHandleTag* H) {
  LiveHandles().erase(H);
  delete H;
}

}  // namespace

HINTERNET InternetOpen(const std::string& Agent, Cardinal AccessType, const std::string& Proxy,
                       const std::string& ProxyBypass, Cardinal Flags) {
  (void)Flags;
  if (AccessType != INTERNET_OPEN_TYPE_PRECONFIG && AccessType != INTERNET_OPEN_TYPE_DIRECT &&
      AccessType != INTERNET_OPEN_TYPE_PROXY)
    return Fail<HINTERNET>(ERROR_INTERNET_INTERNAL_ERROR, "unknown access type " + std::to_string(AccessType),
                           nullptr);
  // The toolkit's network classes and event loop need an application object, so it must exist
  // before the manager is made.
  win::EnsureWidgetApplication();
  auto H = std::make_unique<TInternetHandleTag>();
  H->Manager = std::make_unique<QNetworkAccessManager>();
  // The manager takes ownership of the factory and frees it.
  H->Manager->setProxyFactory(new TProxyFactory(AccessType, Proxy, ProxyBypass));
  // InternetOpenUrl owns each reply through a unique_ptr; automatic deletion would free it a
  // second time.
  H->Manager->setAutoDeleteReplies(false);
  H->Agent = Agent;
  LiveHandles().insert(H.get());
  Succeed();
  return H.release();
}

HINTERNET InternetOpenUrl(HINTERNET Internet, const std::string& Url, const std::string& Headers, Cardinal Flags,
                          NativeUInt Context) {
  (void)Flags;
  (void)Context;
  // The handle and the address are checked before any request is built, so these failures cost no
  // network traffic.
  if (!IsRoot(Internet)) return Fail<HINTERNET>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "not an internet handle", nullptr);
  const QUrl Address(QString::fromStdString(Url), QUrl::TolerantMode);
  if (!Address.isValid() || Address.host().isEmpty())
    return Fail<HINTERNET>(ERROR_INTERNET_INVALID_URL, "the address is not a valid URL", nullptr);
  const QString Scheme = Address.scheme().toLower();
  if (Scheme != "http" && Scheme != "https")
    return Fail<HINTERNET>(ERROR_INTERNET_UNRECOGNIZED_SCHEME,
                           "the scheme \"" + Scheme.toStdString() + "\" is not http or https", nullptr);
  // Used only in error texts; the port appears only when the URL names one, as in "host:8080".
  const QString Host = Address.port() >= 0 ? Address.host() + ":" + QString::number(Address.port()) : Address.host();

  QNetworkRequest Request(Address);
  Request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(Internet->Agent));
  // A redirection from http to https is followed, but one from https down to http ends in
  // InsecureRedirectError, which NetworkFailure reports as a failed redirection.
  Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  Request.setMaximumRedirectsAllowed(std::max(0, InternetLimits.MaxRedirects));
  Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  for (const QString& Line : QString::fromStdString(Headers).split("\r\n", Qt::SkipEmptyParts)) {
    // Splitting at the first colon keeps later ones in the value: "X-Id: a:b" gives name "X-Id"
    // and value "a:b". A line with no colon, or with nothing before it, is skipped.
    const qsizetype Colon = Line.indexOf(':');
    if (Colon > 0) Request.setRawHeader(Line.left(Colon).trimmed().toLatin1(), Line.mid(Colon + 1).trimmed().toLatin1());
  }

  // The reply is declared before the loop and the timer, so it outlives both when the function
  // returns.
  std::unique_ptr<QNetworkReply> Reply(Internet->Manager->get(Request));
  QByteArray Body;
  bool TimedOut = false, TooLarge = false;
  const Int64 Max = InternetLimits.MaxReplyBytes;
  // Moves what has arrived into Body. It runs on each readyRead and once more after the wait, and
  // does nothing once the reply was found too large or has been closed.
  auto Take = [&] {
    if (TooLarge || !Reply->isOpen()) return;
    Body += Reply->readAll();
    // A body of exactly Max bytes is accepted; one byte more ends the transfer. This also catches
    // replies that declare no length or too small a one.
    if (Body.size() > Max) {
      // Set before abort, which signals at once and may lead back into these handlers.
      TooLarge = true;
      Body.clear();
      Reply->abort();
    }
  };
  QEventLoop Loop;
  QTimer Timer;
  Timer.setSingleShot(true);
  QObject::connect(Reply.get(), &QNetworkReply::metaDataChanged, [&] {
    // A declared length past the bound ends the wait before the body comes.
    const QVariant Length = Reply->header(QNetworkRequest::ContentLengthHeader);
    if (Length.isValid() && Length.toLongLong() > Max && !TooLarge) {
      TooLarge = true;
      Reply->abort();
    }
  });
  QObject::connect(Reply.get(), &QNetworkReply::readyRead, Take);
  // An abort also emits finished, so the timeout and both size checks end the wait through this
  // one connection.
  QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
  QObject::connect(&Timer, &QTimer::timeout, [&] {
    TimedOut = true;
    Reply->abort();
  });
  // A single timer bounds the whole exchange, redirections included; arriving data does not
  // restart it. A limit of zero or less becomes 1 ms.
  Timer.start(std::max(1, InternetLimits.TimeoutMs));
  // Painting goes on, but no user input arrives: no command can start while
  // this one waits.
  if (!Reply->isFinished()) Loop.exec(QEventLoop::ExcludeUserInputEvents);
  Timer.stop();
  // Collects bytes left unread when the loop ended, or all of them if the reply had finished
  // before the loop could start.
  Take();

  // The two flags are tested before the reply's own error, because both cases end in abort and
  // would otherwise be reported only as a generic failed request.
  if (TimedOut)
    return Fail<HINTERNET>(ERROR_INTERNET_TIMEOUT,
                           "the server " + Host.toStdString() + " did not answer within " +
                               FloatToStr(InternetLimits.TimeoutMs / 1000.0) + " s",
                           nullptr);
  if (TooLarge)
    return Fail<HINTERNET>(ERROR_INTERNET_REPLY_TOO_LARGE,
                           "the reply of " + Host.toStdString() + " is larger than " + std::to_string(Max) + " bytes",
                           nullptr);
  const QVariant Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP reply came. With one, the transfer may still have broken off, which
  // the error code shows.
  if (!Status.isValid() || !IsStatusError(Reply->error())) {
    const auto Why = NetworkFailure(Reply->error(), Host);
    return Fail<HINTERNET>(Why.first, Why.second, nullptr);
  }
  // The toolkit does not always report a connection closed in the middle of
  // the body (it depends on when the close is seen): a body shorter than its
  // declared length is a cut reply, never a whole one. A compressed body is
  // unpacked on the way, so its length says nothing about the declared one.
  if (BodyCutShort(*Reply, Body.size(), Status.toInt())) {
    const auto Why = NetworkFailure(QNetworkReply::RemoteHostClosedError, Host);
    return Fail<HINTERNET>(Why.first, Why.second, nullptr);
  }

  auto H = std::make_unique<TInternetHandleTag>();
  H->Root = Internet;
  H->Body = std::move(Body);
  H->Status = Status.toInt();
  H->StatusText = Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
  for (const auto& Pair : Reply->rawHeaderPairs())
    H->Headers.emplace_back(Pair.first.toStdString(), Pair.second.toStdString());
  // The root's set lets closing the root free this handle, and the live set makes IsUrl accept it.
  // Both entries are needed.
  Internet->Opened.insert(H.get());
  LiveHandles().insert(H.get());
  Succeed();
  return H.release();
}

bool InternetReadFile(HINTERNET File, void* Buffer, Cardinal ToRead, Cardinal& Read) {
  Read = 0;
  if (!IsUrl(File)) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "not an opened URL", false);
  // A body of 10000 bytes read 4096 at a time yields 4096, 4096, 1808 and then 0. The end is a
  // success with Read at 0, so callers must stop on Read, not on the result.
  const qsizetype N = std::min<qsizetype>(ToRead, File->Body.size() - File->Position);
  if (N > 0) {
    std::memcpy(Buffer, File->Body.constData() + File->Position, static_cast<size_t>(N));
    File->Position += N;
    Read = static_cast<Cardinal>(N);
  }
  Succeed();
  return true;
}

bool HttpQueryInfo(HINTERNET File, Cardinal InfoLevel, std::string& Value) {
  Value.clear();
  if (!IsUrl(File)) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "not an opened URL", false);
  // Finds the first header of that name without regard to case. It sets the error state itself, so
  // the switch returns its result directly.
  auto Header = [&](const char* Name) {
    for (const auto& H : File->Headers)
      if (QString::fromStdString(H.first).compare(Name, Qt::CaseInsensitive) == 0) {
        Value = H.second;
        Succeed();
        return true;
      }
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND, std::string("no header ") + Name, false);
  };
  switch (InfoLevel) {
    case HTTP_QUERY_STATUS_CODE:
      Value = std::to_string(File->Status);
      break;
    case HTTP_QUERY_STATUS_TEXT:
      Value = File->StatusText;
      break;
    case HTTP_QUERY_CONTENT_TYPE:
      return Header("Content-Type");
    case HTTP_QUERY_CONTENT_LENGTH:
      return Header("Content-Length");
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      // Holds the header lines only; the status line is not among them and has its own information
      // levels.
      for (const auto& H : File->Headers) Value += H.first + ": " + H.second + "\r\n";
      break;
    default:
      return Fail(ERROR_HTTP_HEADER_NOT_FOUND, "unknown information level " + std::to_string(InfoLevel), false);
  }
  Succeed();
  return true;
}

// Success leaves the last error as it was, so a failure can still be read after its handle is
// closed.
bool InternetCloseHandle(HINTERNET Handle) {
  if (!Handle || !LiveHandles().count(Handle)) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, "not a handle", false);
  if (Handle->Manager) {
    // The URL handles die with their root, and later use of them is refused because they leave the
    // live set. Release does not change Opened, so the loop stays valid.
    for (TInternetHandleTag* Url : Handle->Opened) Release(Url);
  } else if (Handle->Root && LiveHandles().count(Handle->Root)) {
    // Without this the root would free the same handle again when it is closed.
    Handle->Root->Opened.erase(Handle);
  }
  Release(Handle);
  return true;
}

Cardinal InternetLastError() { return LastError; }
// The reference is to the shared text, which the next call may change; copy it to keep it.
const std::string& InternetLastErrorText() { return LastErrorText; }
