#include "net/ftp_session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "net/error_lines.h"
#include "platform/paths.h"

namespace qxd {

namespace {

// Longest wait on the sockets before the host's events are served again.
constexpr int kPollMs = 25;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl() { static CurlGlobal global; }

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

// Server responses arrive here line by line; a "230" is a completed login.
size_t CountLogins(char* data, size_t size, size_t n, void* user) {
  const size_t bytes = size * n;
  if (bytes >= 4 && data[0] == '2' && data[1] == '3' && data[2] == '0' && data[3] == ' ') ++*static_cast<long*>(user);
  return bytes;
}

bool IsAddressChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':' || c == '[' || c == ']';
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

struct FtpSession::Handles {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

FtpSession::FtpSession(FtpEndpoint endpoint, FtpHost& host, FtpTimeouts timeouts)
    : endpoint_(std::move(endpoint)), host_(host), timeouts_(timeouts), h_(nullptr) {
  EnsureCurl();
}

FtpSession::~FtpSession() { Close(); }

void FtpSession::Close() {
  if (!h_) return;
  if (h_->easy) curl_easy_cleanup(h_->easy);
  // The multi handle owns the kept connection; its clean-up logs out.
  if (h_->multi) curl_multi_cleanup(h_->multi);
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
      char* escaped = curl_easy_escape(h_->easy, part.c_str(), static_cast<int>(part.size()));
      path += escaped ? escaped : "";
      curl_free(escaped);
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
    h_ = new Handles;
    h_->multi = curl_multi_init();
    h_->easy = curl_easy_init();
    if (!h_->multi || !h_->easy) {
      Close();
      Fail(CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));
      return false;
    }
    CURL* e = h_->easy;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, endpoint_.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, endpoint_.password.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h_->errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CountLogins);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &logins_);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeouts_.responseSeconds);
    // Large receive blocks: fewer write calls for a big archive.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeouts_.stallSeconds);
    // An empty proxy is a direct connection; otherwise libcurl takes the
    // system's proxy settings from the environment.
    if (endpoint_.direct) curl_easy_setopt(e, CURLOPT_PROXY, "");
  }
  CURL* e = h_->easy;
  h_->errorBuffer[0] = '\0';
  curl_easy_setopt(e, CURLOPT_URL, Url(remotePath).c_str());
  curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(e, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 0L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(e, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(e, CURLOPT_READDATA, nullptr);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  return true;
}

FtpStatus FtpSession::Perform(bool cancellable) {
  CURL* e = h_->easy;
  if (const CURLMcode mc = curl_multi_add_handle(h_->multi, e); mc != CURLM_OK) {
    return Fail(CURLE_FAILED_INIT, curl_multi_strerror(mc));
  }
  bool cancelled = false;
  CURLcode result = CURLE_OK;
  bool done = false;
  for (;;) {
    int running = 0;
    if (const CURLMcode mc = curl_multi_perform(h_->multi, &running); mc != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      done = true;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(h_->multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    host_.Pump();
    if (cancellable && host_.CancelRequested()) {
      cancelled = true;
      break;
    }
    curl_multi_poll(h_->multi, nullptr, 0, kPollMs, nullptr);
  }
  curl_multi_remove_handle(h_->multi, e);
  if (cancelled) {
    errorCode_ = 0;
    errorText_.clear();
    return FtpStatus::Cancelled;
  }
  if (result != CURLE_OK) {
    std::string text = curl_easy_strerror(result);
    if (h_->errorBuffer[0] != '\0' && text != h_->errorBuffer) text += " (" + std::string(h_->errorBuffer) + ")";
    return Fail(result, text);
  }
  errorCode_ = 0;
  errorText_.clear();
  return FtpStatus::Ok;
}

FtpStatus FtpSession::Open() {
  if (!Prepare("")) return FtpStatus::Failed;
  curl_easy_setopt(h_->easy, CURLOPT_DIRLISTONLY, 1L);
  return Perform(true);
}

FtpStatus FtpSession::List(const std::string& folder, std::string& listing) {
  listing.clear();
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  if (!Prepare(path)) return FtpStatus::Failed;
  ListingSink sink;
  curl_easy_setopt(h_->easy, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, ToListing);
  curl_easy_setopt(h_->easy, CURLOPT_WRITEDATA, &sink);
  const FtpStatus status = Perform(true);
  if (status == FtpStatus::Failed && sink.tooLong) {
    return Fail(CURLE_WRITE_ERROR, "一覧が大きすぎます (" + std::to_string(kMaxListingBytes) + " バイトまで)。");
  }
  if (status != FtpStatus::Ok) return status;
  // libcurl passes the listing on with LF line ends; the session gives CR LF.
  listing.reserve(sink.text.size() + sink.text.size() / 16);
  for (std::size_t i = 0; i < sink.text.size(); ++i) {
    const char c = sink.text[i];
    if (c == '\n' && (i == 0 || sink.text[i - 1] != '\r')) listing += '\r';
    listing += c;
  }
  return status;
}

FtpStatus FtpSession::Size(const std::string& folder, const std::string& name, std::int64_t& bytes) {
  bytes = -1;
  if (!Prepare(folder + name)) return FtpStatus::Failed;
  curl_easy_setopt(h_->easy, CURLOPT_NOBODY, 1L);
  const FtpStatus status = Perform(true);
  if (status != FtpStatus::Ok) return status;
  curl_off_t length = -1;
  if (curl_easy_getinfo(h_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
    return Fail(CURLE_FTP_COULDNT_RETR_FILE, "サイズが得られません: " + name);
  }
  bytes = length;
  return FtpStatus::Ok;
}

FtpStatus FtpSession::Get(const std::string& folder, const std::string& name, const std::string& localPath,
                          std::int64_t expectedBytes) {
  if (!Prepare(folder + name)) return FtpStatus::Failed;
  std::string temp = ParentOf(localPath) + "/." + NameOf(localPath) + ".XXXXXX";
  std::vector<char> tmpl(temp.begin(), temp.end());
  tmpl.push_back('\0');
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return Fail(CURLE_WRITE_ERROR, "一時ファイルを作成できません: " + NameOf(localPath));
  temp = tmpl.data();
  FileSink sink;
  sink.fd = fd;
  sink.limit = expectedBytes;
  curl_easy_setopt(h_->easy, CURLOPT_WRITEFUNCTION, ToFile);
  curl_easy_setopt(h_->easy, CURLOPT_WRITEDATA, &sink);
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
  if (::close(fd) != 0 && status == FtpStatus::Ok) {
    status = Fail(CURLE_WRITE_ERROR, "ファイルを書き込めません: " + NameOf(localPath));
  }
  if (status == FtpStatus::Ok && ::rename(temp.c_str(), localPath.c_str()) != 0) {
    status = Fail(CURLE_WRITE_ERROR, "ファイルを置けません: " + NameOf(localPath));
  }
  if (status != FtpStatus::Ok) ::unlink(temp.c_str());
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
  curl_easy_setopt(h_->easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h_->easy, CURLOPT_READDATA, file);
  curl_easy_setopt(h_->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
  const FtpStatus status = Perform(false);
  std::fclose(file);
  return status;
}

}  // namespace qxd
