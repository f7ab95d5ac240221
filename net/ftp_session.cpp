#include "net/ftp_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "net/curl_api.h"
#include "net/download_folder.h"
#include "net/error_lines.h"
#include "net/listing.h"
#include "platform/paths.h"

namespace qxd {

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait while libcurl names no socket to wait on.
constexpr long kBlindWaitMs = 1;

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

struct ListingSink {
  std::string text;
  bool tooLong = false;
};
size_t ToListing(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<ListingSink*>(user);
  const size_t bytes = size * n;
  if (sink->text.size() + bytes > FtpSession::kMaxListingBytes) {
    sink->tooLong = true;
    return 0;
  }
  sink->text.append(data, bytes);
  return bytes;
}

struct FileSink {
  int fd = -1;
  std::int64_t written = 0;
  std::int64_t limit = -1;  // more bytes than the listed size stop the transfer
  bool overLimit = false;
  bool writeFailed = false;
};
size_t ToFile(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const size_t bytes = size * n;
  if (sink->limit >= 0 && sink->written + static_cast<std::int64_t>(bytes) > sink->limit) {
    sink->overLimit = true;
    return 0;
  }
  size_t done = 0;
  while (done < bytes) {
    const ssize_t w = ::write(sink->fd, data + done, bytes - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      sink->writeFailed = true;
      return 0;
    }
    done += static_cast<size_t>(w);
  }
  sink->written += static_cast<std::int64_t>(bytes);
  return bytes;
}

bool IsAddressChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':' || c == '[' || c == ']';
}

// Text that may stand in a command line of its own: no line ends, no controls.
bool IsCommandText(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A new temporary file from the template, locked for as long as it is open so
// that a clean-up of dead fetches leaves it alone; -1 when none can be made.
int LockedTemporary(std::string& path, const std::string& tmpl) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    struct stat mine {};
    struct stat named {};
    // A clean-up may remove the file between its creation and the lock.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(name.data(), &named) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
      path = name.data();
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

}  // namespace

struct FtpSession::Handles {
  const CurlApi* api = nullptr;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* quote = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::map<curl_socket_t, int> sockets;  // what libcurl waits for on each socket
  bool connected = false;                 // the last command left a connection open
  long* logins = nullptr;
  bool captureReplies = false;
  std::vector<std::string> replies;

  static int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    auto* h = static_cast<Handles*>(user);
    if (what == CURL_POLL_REMOVE) {
      h->sockets.erase(socket);
    } else {
      h->sockets[socket] = what;
    }
    return 0;
  }
  // Server responses arrive here line by line; a "230" is a completed login.
  static size_t OnReply(char* data, size_t size, size_t n, void* user) {
    auto* h = static_cast<Handles*>(user);
    const size_t bytes = size * n;
    if (bytes >= 4 && data[0] == '2' && data[1] == '3' && data[2] == '0' && data[3] == ' ') ++*h->logins;
    if (h->captureReplies) h->replies.emplace_back(data, bytes);
    return bytes;
  }
};

FtpSession::FtpSession(FtpEndpoint endpoint, FtpHost& host, FtpTimeouts timeouts)
    : endpoint_(std::move(endpoint)), host_(host), timeouts_(timeouts), h_(nullptr) {}

FtpSession::~FtpSession() { Close(); }

void FtpSession::Close() {
  if (!h_) return;
  const CurlApi& c = *h_->api;
  // The logout's own outcome does not replace the last command's error.
  const long lastCode = errorCode_;
  const std::string lastText = errorText_;
  if (h_->connected && Prepare("")) {
    // The logout runs as a command of its own so that its wait is bounded and
    // served like every other; left to libcurl's clean-up it would block the
    // window for as long as a silent server keeps the connection.
    h_->quote = c.slist_append(nullptr, "QUIT");
    c.easy_setopt(h_->easy, CURLOPT_QUOTE, h_->quote);
    c.easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
    Perform(true, timeouts_.quitMs);
  }
  errorCode_ = lastCode;
  errorText_ = lastText;
  if (h_->easy) c.easy_cleanup(h_->easy);
  if (h_->multi) c.multi_cleanup(h_->multi);
  if (h_->quote) c.slist_free_all(h_->quote);
  delete h_;
  h_ = nullptr;
}

FtpStatus FtpSession::Fail(long code, const std::string& text) {
  errorCode_ = code;
  errorText_ = CleanServerText(text);
  return FtpStatus::Failed;
}

std::string FtpSession::Url(const std::string& remotePath) const {
  std::string path;
  std::size_t start = 0;
  while (start <= remotePath.size()) {
    std::size_t slash = remotePath.find('/', start);
    if (slash == std::string::npos) slash = remotePath.size();
    const std::string part = remotePath.substr(start, slash - start);
    if (!part.empty()) {
      char* escaped = h_->api->easy_escape(h_->easy, part.c_str(), static_cast<int>(part.size()));
      path += escaped ? escaped : "";
      h_->api->free(escaped);
    }
    if (slash < remotePath.size()) path += '/';
    start = slash + 1;
  }
  // "ftp://host/" starts at the login folder; the extra "/" makes the path absolute.
  return "ftp://" + endpoint_.address + "/" + path;
}

bool FtpSession::Prepare(const std::string& remotePath) {
  if (endpoint_.user.empty()) {
    Fail(0, "FTP のアカウントが設定されていません。");
    return false;
  }
  if (endpoint_.address.empty()) {
    Fail(0, "FTP サーバーのアドレスが設定されていません。");
    return false;
  }
  for (char c : endpoint_.address) {
    if (!IsAddressChar(c)) {
      Fail(0, "FTP サーバーのアドレスが正しくありません。");
      return false;
    }
  }
  if (!h_) {
    std::string why;
    const CurlApi* api = Curl(&why);
    if (!api) {
      Fail(CURLE_FAILED_INIT, why);
      return false;
    }
    h_ = new Handles;
    h_->api = api;
    h_->logins = &logins_;
    h_->multi = api->multi_init();
    h_->easy = api->easy_init();
    if (!h_->multi || !h_->easy) {
      Close();
      Fail(CURLE_OUT_OF_MEMORY, api->easy_strerror(CURLE_OUT_OF_MEMORY));
      return false;
    }
    api->multi_setopt(h_->multi, CURLMOPT_SOCKETFUNCTION, &Handles::OnSocket);
    api->multi_setopt(h_->multi, CURLMOPT_SOCKETDATA, h_);
    CURL* e = h_->easy;
    auto set = api->easy_setopt;
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_PROTOCOLS_STR, "ftp");
    set(e, CURLOPT_USERNAME, endpoint_.user.c_str());
    set(e, CURLOPT_PASSWORD, endpoint_.password.c_str());
    set(e, CURLOPT_ERRORBUFFER, h_->errorBuffer);
    set(e, CURLOPT_HEADERFUNCTION, &Handles::OnReply);
    set(e, CURLOPT_HEADERDATA, h_);
    set(e, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    set(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeouts_.responseSeconds);
    // Large receive blocks: fewer write calls for a big archive.
    set(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
    set(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(e, CURLOPT_LOW_SPEED_TIME, timeouts_.stallSeconds);
    // The size comes from the session's own SIZE and its strict reading; a
    // second SIZE before each fetch would only cost a round trip, and a length
    // libcurl took from it would cut a longer file instead of refusing it.
    set(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (endpoint_.direct) {
      // An empty proxy is a direct connection.
      set(e, CURLOPT_PROXY, "");
    } else {
      // The system's proxy from the environment. Through an HTTP proxy FTP
      // must tunnel: proxied as HTTP requests, the account would travel in the
      // URL and the proxy's error pages would read as listings and files.
      set(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
  }
  CURL* e = h_->easy;
  auto set = h_->api->easy_setopt;
  h_->errorBuffer[0] = '\0';
  h_->captureReplies = false;
  h_->replies.clear();
  set(e, CURLOPT_URL, Url(remotePath).c_str());
  set(e, CURLOPT_QUOTE, nullptr);
  if (h_->quote) {
    h_->api->slist_free_all(h_->quote);
    h_->quote = nullptr;
  }
  set(e, CURLOPT_NOBODY, 0L);
  set(e, CURLOPT_UPLOAD, 0L);
  set(e, CURLOPT_DIRLISTONLY, 0L);
  set(e, CURLOPT_WRITEFUNCTION, Discard);
  set(e, CURLOPT_WRITEDATA, nullptr);
  set(e, CURLOPT_READFUNCTION, nullptr);
  set(e, CURLOPT_READDATA, nullptr);
  set(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  return true;
}

FtpStatus FtpSession::Perform(bool cancellable, long limitMs) {
  const CurlApi& c = *h_->api;
  CURL* e = h_->easy;
  if (const CURLMcode mc = c.multi_add_handle(h_->multi, e); mc != CURLM_OK) {
    return Fail(CURLE_FAILED_INIT, c.multi_strerror(mc));
  }
  const auto limit = Clock::now() + std::chrono::milliseconds(limitMs < 0 ? 0 : limitMs);
  bool cancelled = false;
  bool overTime = false;
  CURLcode result = CURLE_OK;
  bool done = false;
  int running = 0;
  // Started at once, so that the command holds the kept connection: a command
  // ended early then closes it without a logout that could block.
  c.multi_socket_action(h_->multi, CURL_SOCKET_TIMEOUT, 0, &running);
  std::vector<WaitSocket> waits;
  std::vector<pollfd> ready;
  while (!done) {
    int queued = 0;
    while (CURLMsg* msg = c.multi_info_read(h_->multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (cancellable && host_.CancelRequested()) {
      cancelled = true;
      break;
    }
    auto now = Clock::now();
    if (limitMs >= 0 && now >= limit) {
      overTime = true;
      break;
    }
    // Asked each time rather than told by a timer callback, which stays
    // silent when a timeout served a little early leaves the same deadline.
    long waitMs = -1;
    c.multi_timeout(h_->multi, &waitMs);
    if (waitMs == 0) {
      c.multi_socket_action(h_->multi, CURL_SOCKET_TIMEOUT, 0, &running);
      continue;
    }
    // libcurl may wait on no socket at all while it sets up a data connection
    // and still report a distant timeout: then it is driven again shortly.
    const bool blind = h_->sockets.empty();
    if (blind && (waitMs < 0 || waitMs > kBlindWaitMs)) waitMs = kBlindWaitMs;
    if (limitMs >= 0) {
      const long left = static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(limit - now).count());
      if (waitMs < 0 || left < waitMs) waitMs = left;
    }
    waits.clear();
    ready.clear();
    for (const auto& [fd, what] : h_->sockets) {
      const bool in = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
      const bool out = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
      waits.push_back({fd, in, out});
      ready.push_back({fd, static_cast<short>((in ? POLLIN : 0) | (out ? POLLOUT : 0)), 0});
    }
    host_.Wait(waits, waitMs);
    if (blind) {
      c.multi_socket_all(h_->multi, &running);
      continue;
    }
    // Which sockets the wait ended for: the host only says that it returned.
    if (!ready.empty() && ::poll(ready.data(), ready.size(), 0) > 0) {
      for (const pollfd& p : ready) {
        int events = 0;
        if (p.revents & (POLLIN | POLLHUP)) events |= CURL_CSELECT_IN;
        if (p.revents & POLLOUT) events |= CURL_CSELECT_OUT;
        if (p.revents & (POLLERR | POLLNVAL)) events |= CURL_CSELECT_ERR;
        if (events) c.multi_socket_action(h_->multi, p.fd, events, &running);
      }
    }
  }
  // Asked while the handle is still in the multi handle: afterwards libcurl no longer says.
  curl_socket_t live = CURL_SOCKET_BAD;
  h_->connected = done && c.easy_getinfo(e, CURLINFO_ACTIVESOCKET, &live) == CURLE_OK && live != CURL_SOCKET_BAD;
  c.multi_remove_handle(h_->multi, e);
  // A command that did not complete may leave a new connection behind, in ASCII mode.
  if (!done || result != CURLE_OK) binaryType_ = false;
  if (cancelled) {
    errorCode_ = 0;
    errorText_.clear();
    return FtpStatus::Cancelled;
  }
  if (overTime) return Fail(CURLE_OPERATION_TIMEDOUT, c.easy_strerror(CURLE_OPERATION_TIMEDOUT));
  if (result != CURLE_OK) {
    std::string text = c.easy_strerror(result);
    if (h_->errorBuffer[0] != '\0' && text != h_->errorBuffer) text += " (" + std::string(h_->errorBuffer) + ")";
    return Fail(result, text);
  }
  errorCode_ = 0;
  errorText_.clear();
  return FtpStatus::Ok;
}

FtpStatus FtpSession::Open() {
  if (!Prepare("")) return FtpStatus::Failed;
  binaryType_ = false;
  h_->api->easy_setopt(h_->easy, CURLOPT_DIRLISTONLY, 1L);
  return Perform(true);
}

FtpStatus FtpSession::List(const std::string& folder, std::string& listing) {
  listing.clear();
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  if (!Prepare(path)) return FtpStatus::Failed;
  binaryType_ = false;
  ListingSink sink;
  h_->api->easy_setopt(h_->easy, CURLOPT_DIRLISTONLY, 1L);
  h_->api->easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, ToListing);
  h_->api->easy_setopt(h_->easy, CURLOPT_WRITEDATA, &sink);
  const FtpStatus status = Perform(true);
  if (status == FtpStatus::Failed && sink.tooLong) {
    return Fail(CURLE_WRITE_ERROR, "一覧が大きすぎます (" + std::to_string(kMaxListingBytes) + " バイトまで)。");
  }
  if (status != FtpStatus::Ok) return status;
  // libcurl passes the listing on with LF line ends; the session gives CR LF.
  listing.reserve(sink.text.size() + sink.text.size() / 16);
  for (std::size_t i = 0; i < sink.text.size(); ++i) {
    const char ch = sink.text[i];
    if (ch == '\n' && (i == 0 || sink.text[i - 1] != '\r')) listing += '\r';
    listing += ch;
  }
  return status;
}

FtpStatus FtpSession::Size(const std::string& folder, const std::string& name, std::int64_t& bytes) {
  bytes = -1;
  // The command is sent as written: a line end in it would be a command of its own.
  if (!IsCommandText(folder) || !IsCommandText(name) || name.empty()) {
    return Fail(0, "サイズを問い合わせられない名前です: " + name);
  }
  if (!Prepare(folder)) return FtpStatus::Failed;
  // "*": a refusal is read here rather than made a failure that drops the connection.
  const std::string command = "*SIZE " + folder + name;
  // Servers refuse SIZE in ASCII mode, which a listing leaves behind; libcurl
  // sets the type it needs before each transfer itself.
  if (!binaryType_) h_->quote = h_->api->slist_append(nullptr, "*TYPE I");
  h_->quote = h_->api->slist_append(h_->quote, command.c_str());
  h_->api->easy_setopt(h_->easy, CURLOPT_QUOTE, h_->quote);
  h_->api->easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  h_->captureReplies = true;
  const FtpStatus status = Perform(true);
  h_->captureReplies = false;
  if (status != FtpStatus::Ok) return status;
  binaryType_ = true;
  // The answer to SIZE is the session's only "213": one line "213 <digits>".
  for (const std::string& line : h_->replies) {
    if (line.rfind("213", 0) != 0) continue;
    std::string_view text(line);
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") text.remove_suffix(2);
    const auto size = text.size() > 4 && text[3] == ' ' ? ParseSize(text.substr(4)) : std::nullopt;
    if (!size) return Fail(CURLE_FTP_COULDNT_RETR_FILE, "サイズの応答が正しくありません: " + name);
    bytes = *size;
    return FtpStatus::Ok;
  }
  return Fail(CURLE_FTP_COULDNT_RETR_FILE, "サイズが得られません: " + name);
}

FtpStatus FtpSession::Get(const std::string& folder, const std::string& name, const std::string& localPath,
                          std::int64_t expectedBytes) {
  if (!Prepare(folder + name)) return FtpStatus::Failed;
  std::string temp;
  const int fd = LockedTemporary(temp, FetchTemplate(localPath));
  if (fd < 0) return Fail(CURLE_WRITE_ERROR, "一時ファイルを作成できません: " + NameOf(localPath));
  FileSink sink;
  sink.fd = fd;
  sink.limit = expectedBytes;
  h_->api->easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, ToFile);
  h_->api->easy_setopt(h_->easy, CURLOPT_WRITEDATA, &sink);
  FtpStatus status = Perform(true);
  if (status == FtpStatus::Failed && sink.overLimit) {
    status = Fail(CURLE_PARTIAL_FILE, "一覧のサイズより大きいファイルです: " + name);
  } else if (status == FtpStatus::Failed && sink.writeFailed) {
    status = Fail(CURLE_WRITE_ERROR, "ファイルを書き込めません: " + NameOf(localPath));
  } else if (status == FtpStatus::Ok && expectedBytes >= 0 && sink.written != expectedBytes) {
    status = Fail(CURLE_PARTIAL_FILE, "受信したサイズが一覧のサイズと違います: " + name);
  }
  if (status == FtpStatus::Ok && ::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
    status = Fail(CURLE_WRITE_ERROR, "ファイルを書き込めません: " + NameOf(localPath));
  }
  // Renamed while still open and locked, so a clean-up never takes it for dead.
  if (status == FtpStatus::Ok && ::rename(temp.c_str(), localPath.c_str()) != 0) {
    status = Fail(CURLE_WRITE_ERROR, "ファイルを置けません: " + NameOf(localPath));
  }
  if (status != FtpStatus::Ok) ::unlink(temp.c_str());
  if (::close(fd) != 0 && status == FtpStatus::Ok) {
    ::unlink(localPath.c_str());
    status = Fail(CURLE_WRITE_ERROR, "ファイルを書き込めません: " + NameOf(localPath));
  }
  return status;
}

FtpStatus FtpSession::Put(const std::string& localPath, const std::string& folder, const std::string& name) {
  if (!Prepare(folder + name)) return FtpStatus::Failed;
  FILE* file = std::fopen(localPath.c_str(), "rb");
  if (!file) return Fail(CURLE_READ_ERROR, "ファイルを読めません: " + NameOf(localPath));
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0) {
    std::fclose(file);
    return Fail(CURLE_READ_ERROR, "ファイルを読めません: " + NameOf(localPath));
  }
  h_->api->easy_setopt(h_->easy, CURLOPT_UPLOAD, 1L);
  h_->api->easy_setopt(h_->easy, CURLOPT_READDATA, file);
  h_->api->easy_setopt(h_->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
  const FtpStatus status = Perform(false);
  std::fclose(file);
  return status;
}

}  // namespace qxd
