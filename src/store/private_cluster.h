// The application's own PostgreSQL cluster in the data folder:
//   <dataDir>/pgdata         the cluster (made by initdb on first use)
//   <dataDir>/run            0700 folder holding the server's Unix socket (no TCP)
//   <dataDir>/postgres.log   the server's own log
// start() adopts a server that another run of the program already started for the same
// folder; otherwise it starts one and stop() (or the destructor) shuts it down again.
#pragma once

#include <sys/types.h>

#include <string>

namespace orbisk::store {

class PrivateCluster {
 public:
  static constexpr int kPort = 5432;  // names the socket file only
  static constexpr const char* kSuperuser = "orbisk";

  explicit PrivateCluster(std::string dataDir);
  ~PrivateCluster();
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;

  // Creates the cluster when missing and makes sure a server answers. Throws StoreError.
  // Called again when the server has gone (the run that started it quit, or it ended),
  // it starts a new one, which this object then owns.
  void start();
  // Fast shutdown of the server this object started; nothing when it was adopted.
  void stop();

  // libpq connection settings for the server, without a database name.
  std::string conninfo() const;
  bool startedServer() const { return serverPid_ > 0; }
  pid_t serverPid() const { return serverPid_; }
  const std::string& dataDir() const { return dataDir_; }
  std::string pgdataDir() const { return dataDir_ + "/pgdata"; }
  // Whether the data folder already holds a cluster (start() makes one when not).
  static bool madeIn(const std::string& dataDir);
  std::string socketDir() const { return dataDir_ + "/run"; }

 private:
  bool serverAnswers(int timeoutMs) const;
  void initialize(const std::string& binDir);
  void launch(const std::string& binDir);
  void clearStaleLock();

  std::string dataDir_;
  pid_t serverPid_ = 0;
};

// Quotes a value for a libpq "key=value" connection string.
std::string conninfoValue(const std::string& value);

}  // namespace orbisk::store
