#include "db/pg.h"

#include <arpa/inet.h>

#include <cstring>
#include <regex>

namespace vxdb {

namespace {

std::string bigEndian(uint64_t value, int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int i = size - 1; i >= 0; --i) {
    bytes[static_cast<size_t>(i)] = static_cast<char>(value & 0xff);
    value >>= 8;
  }
  return bytes;
}

uint64_t fromBigEndian(const char* bytes, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  return value;
}

// password=VALUE (quoted or not) of a key/value string, and the password
// of a URI (scheme://user:password@host).
const std::regex& passwordWord() {
  static const std::regex word("password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S+)");
  return word;
}

const std::regex& passwordInUri() {
  static const std::regex uri("(://[^:/@]*):([^@/]*)@");
  return uri;
}

std::string passwordOf(const std::string& conninfo) {
  std::smatch match;
  if (std::regex_search(conninfo, match, passwordWord())) {
    std::string value = match[1].str();
    if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
    return value;
  }
  if (std::regex_search(conninfo, match, passwordInUri())) return match[2].str();
  return {};
}

// libpq's messages end with a newline; one line is what gets printed.
std::string oneLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

}  // namespace

Params& Params::add(std::string bytes, int format) {
  lengths_.push_back(static_cast<int>(bytes.size()));
  owned_.push_back(std::move(bytes));
  external_.push_back(nullptr);
  formats_.push_back(format);
  values_.push_back(nullptr);
  return *this;
}

Params& Params::i16(int16_t value) { return add(bigEndian(static_cast<uint16_t>(value), 2), 1); }
Params& Params::i32(int32_t value) { return add(bigEndian(static_cast<uint32_t>(value), 4), 1); }
Params& Params::i64(int64_t value) { return add(bigEndian(static_cast<uint64_t>(value), 8), 1); }
Params& Params::boolean(bool value) { return add(std::string(1, value ? '\1' : '\0'), 1); }
Params& Params::text(const std::string& value) { return add(value, 1); }

Params& Params::bytes(const void* data, size_t length) {
  add(std::string(), 1);
  lengths_.back() = static_cast<int>(length);
  // A zero-length value still needs an address that is not null.
  external_.back() = length > 0 ? static_cast<const char*>(data) : "";
  return *this;
}

Params& Params::int64Array(const std::vector<int64_t>& values) {
  std::string text = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  text += '}';
  // Text format: NUL-terminated.
  add(std::move(text), 0);
  return *this;
}

Params& Params::null() {
  add(std::string(), 1);
  external_.back() = nullptr;
  owned_.back().clear();
  lengths_.back() = -1;
  return *this;
}

const char* const* Params::values() const {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (lengths_[i] < 0) {
      values_[i] = nullptr;
    } else {
      values_[i] = external_[i] != nullptr ? external_[i] : owned_[i].c_str();
    }
  }
  return values_.data();
}

bool Row::isNull(int column) const { return PQgetisnull(result_, row_, column) != 0; }

int16_t Row::i16(int column) const {
  if (isNull(column)) return 0;
  return static_cast<int16_t>(fromBigEndian(PQgetvalue(result_, row_, column), 2));
}

int32_t Row::i32(int column) const {
  if (isNull(column)) return 0;
  return static_cast<int32_t>(fromBigEndian(PQgetvalue(result_, row_, column), 4));
}

int64_t Row::i64(int column) const {
  if (isNull(column)) return 0;
  return static_cast<int64_t>(fromBigEndian(PQgetvalue(result_, row_, column), 8));
}

bool Row::boolean(int column) const {
  return !isNull(column) && PQgetvalue(result_, row_, column)[0] != 0;
}

std::string Row::text(int column) const {
  if (isNull(column)) return {};
  return std::string(PQgetvalue(result_, row_, column), static_cast<size_t>(length(column)));
}

const uint8_t* Row::bytes(int column) const {
  return reinterpret_cast<const uint8_t*>(PQgetvalue(result_, row_, column));
}

int Row::length(int column) const { return PQgetlength(result_, row_, column); }

bool Result::ok() const {
  if (!result_) return false;
  ExecStatusType status = PQresultStatus(result_.get());
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

int64_t Result::changed() const {
  const char* text = result_ ? PQcmdTuples(result_.get()) : "";
  return *text != '\0' ? std::strtoll(text, nullptr, 10) : 0;
}

std::string Result::sqlState() const {
  const char* state = result_ ? PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE) : nullptr;
  return state != nullptr ? state : "";
}

std::string Result::message() const {
  return result_ ? oneLine(PQresultErrorMessage(result_.get())) : std::string();
}

Connection::~Connection() { close(); }

// Notices (a server's warning as it shuts down, say) are not the caller's
// business: the failures that follow are.
void ignoreNotice(void*, const char*) {}

bool Connection::open(const std::string& conninfo) {
  close();
  conninfo_ = conninfo;
  // A server that goes away without a word (a network that drops) is found
  // out within about half a minute, instead of a call hanging: these come
  // first, so that the caller's own settings override them.
  const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
  const char* values[] = {"10", "1", "10", "5", "3", "30000", conninfo.c_str(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // Every statement of the store reaches its rows through an index. With
    // the statistics of a table that was empty or small when last analysed,
    // the planner would rather read a whole queue and sort it to find its
    // first message; these keep it on the indexes. The few scans left (tiny
    // tables, the clean-up) then look costly enough to be compiled at each
    // run, tens of milliseconds for a statement of microseconds: no JIT.
    Result set(PQexec(conn_, "SET enable_seqscan = off; SET enable_bitmapscan = off; SET jit = off"));
    if (set.ok()) {
      error_.clear();
      return true;
    }
  }
  // libpq's messages name hosts, users and databases, never a password;
  // a malformed string may be echoed, so the password is taken out of it.
  std::string message = conn_ != nullptr ? oneLine(PQerrorMessage(conn_)) : "out of memory";
  std::string secret = passwordOf(conninfo);
  for (size_t p; !secret.empty() && (p = message.find(secret)) != std::string::npos;) {
    message.replace(p, secret.size(), "****");
  }
  error_ = message;
  close();
  return false;
}

void Connection::close() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
}

bool Connection::broken() const { return conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK; }

void Connection::remember(const PGresult* result) {
  if (result == nullptr) {
    error_ = conn_ != nullptr ? oneLine(PQerrorMessage(conn_)) : "not connected";
  } else {
    error_ = oneLine(PQresultErrorMessage(result));
  }
}

bool Connection::retry() {
  if (!reconnects_ || !broken()) return false;
  std::string conninfo = conninfo_;
  return open(conninfo);
}

Result Connection::run(const Statement& statement, const Params& params) {
  bool idle = conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_IDLE;
  Result result = runOnce(statement, params);
  if (!result.ok() && idle && retry()) result = runOnce(statement, params);
  return result;
}

Result Connection::runOnce(const Statement& statement, const Params& params) {
  if (broken()) {
    error_ = "not connected";
    return Result();
  }
  if (prepared_.count(statement.name) == 0) {
    Result prepared(PQprepare(conn_, statement.name.c_str(), statement.sql.c_str(), 0, nullptr));
    if (!prepared.ok()) {
      remember(nullptr);
      if (error_.empty()) error_ = prepared.message();
      return prepared;
    }
    prepared_.insert(statement.name);
  }
  Result result(PQexecPrepared(conn_, statement.name.c_str(), params.count(), params.values(),
                               params.lengths(), params.formats(), 1));
  if (!result.ok()) error_ = result.message().empty() ? oneLine(PQerrorMessage(conn_)) : result.message();
  return result;
}

Result Connection::simple(const std::string& sql) {
  bool idle = conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_IDLE;
  Result result = simpleOnce(sql);
  if (!result.ok() && idle && retry()) result = simpleOnce(sql);
  return result;
}

Result Connection::simpleOnce(const std::string& sql) {
  if (broken()) {
    error_ = "not connected";
    return Result();
  }
  Result result(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1));
  if (!result.ok()) error_ = result.message().empty() ? oneLine(PQerrorMessage(conn_)) : result.message();
  return result;
}

Result Connection::script(const std::string& sql) {
  if (broken()) {
    error_ = "not connected";
    return Result();
  }
  Result result(PQexec(conn_, sql.c_str()));
  if (!result.ok()) error_ = result.message().empty() ? oneLine(PQerrorMessage(conn_)) : result.message();
  return result;
}

bool Connection::pipeline(std::vector<Step>& steps, std::vector<Result>& results, const Step* after) {
  bool idle = conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_IDLE;
  if (pipelineOnce(steps, results, after)) return true;
  return idle && retry() && pipelineOnce(steps, results, after);
}

bool Connection::pipelineOnce(std::vector<Step>& steps, std::vector<Result>& results, const Step* after) {
  results.clear();
  failedState_.clear();
  if (broken()) {
    error_ = "not connected";
    return false;
  }
  if (PQenterPipelineMode(conn_) != 1) {
    error_ = oneLine(PQerrorMessage(conn_));
    return false;
  }
  // Each step is prepared first where this connection has not prepared it;
  // the names of those prepared here, empty for the executions.
  std::vector<std::string> preparing;
  bool sent = true;
  auto send = [&](const Step& step, std::vector<std::string>& names) {
    const Statement& statement = *step.statement;
    if (prepared_.count(statement.name) == 0) {
      sent = sent && PQsendPrepare(conn_, statement.name.c_str(), statement.sql.c_str(), 0, nullptr) == 1;
      names.push_back(statement.name);
      prepared_.insert(statement.name);
    }
    sent = sent && PQsendQueryPrepared(conn_, statement.name.c_str(), step.params.count(),
                                       step.params.values(), step.params.lengths(),
                                       step.params.formats(), 1) == 1;
    names.emplace_back();
  };
  for (const Step& step : steps) send(step, preparing);
  sent = sent && PQpipelineSync(conn_) == 1;
  std::vector<std::string> afterPreparing;
  if (after != nullptr) {
    send(*after, afterPreparing);
    sent = sent && PQpipelineSync(conn_) == 1;
  }
  if (!sent) error_ = oneLine(PQerrorMessage(conn_));
  // Reads the answers of one part, one result per command, each followed by
  // a null, then the sync's: whether all succeeded, and in synced whether
  // the sync came back. A transaction commits at its sync: without its
  // answer nothing is known to have happened (the server may have gone
  // after the statements ran).
  auto collect = [&](const std::vector<std::string>& names, std::vector<Result>* kept, bool& synced) {
    bool good = true;
    for (size_t i = 0; sent && i < names.size(); ++i) {
      Result result(PQgetResult(conn_));
      while (PGresult* more = PQgetResult(conn_)) PQclear(more);
      if (!result.ok() && good) {
        good = false;
        if (kept != nullptr) {
          failedState_ = result.sqlState();
          error_ = result.message().empty() ? oneLine(PQerrorMessage(conn_)) : result.message();
        }
      }
      if (!names[i].empty()) {
        if (!result.ok()) prepared_.erase(names[i]);
      } else if (kept != nullptr) {
        kept->push_back(std::move(result));
      }
    }
    synced = false;
    while (sent && !synced) {
      PGresult* rest = PQgetResult(conn_);
      if (rest == nullptr) break;
      synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
      PQclear(rest);
    }
    return good;
  };
  bool synced = false;
  bool good = collect(preparing, &results, synced);
  if (sent && good && !synced) error_ = oneLine(PQerrorMessage(conn_));
  // What comes after the commit is its own transaction; its failure does
  // not undo the commit.
  bool afterSynced = true;
  if (after != nullptr && sent && synced) collect(afterPreparing, nullptr, afterSynced);
  PQexitPipelineMode(conn_);
  // A pipeline whose answers stopped short (the server went, often with a
  // last message saying why) leaves a connection that cannot go on: it
  // counts as broken from here.
  bool gone = !sent || !synced || !afterSynced || failedState_.rfind("08", 0) == 0 ||
              failedState_.rfind("57P", 0) == 0;
  if (gone) {
    std::string why = error_;
    close();
    error_ = why;
  }
  return sent && good && synced;
}

std::string withoutPassword(const std::string& conninfo) {
  std::string text = std::regex_replace(conninfo, passwordWord(), "password=****");
  return std::regex_replace(text, passwordInUri(), "$1:****@");
}

}  // namespace vxdb
