#include "cli/serve_command.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <thread>

#include "ai/model_client.h"
#include "api/app.h"
#include "server/loopback_server.h"

namespace orbisk::cli {

namespace {

// Written by the stop signals' handler, read by the thread that stops the server. A
// handler rather than blocked signals and sigwait: libraries we link start threads of
// their own before main, with no signal blocked, and a SIGTERM delivered to one of them
// would end the process at once, leaving the database server to stop on its own.
int stopPipe[2] = {-1, -1};

extern "C" void onStopSignal(int sig) {
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &byte, 1);
  errno = saved;
}

bool installStopHandlers() {
  if (::pipe2(stopPipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    if (::sigaction(sig, &action, nullptr) != 0) return false;
  return true;
}

}  // namespace

int runServe(const Options& options) {
  if (!installStopHandlers()) {
    std::cerr << "orbisk serve: cannot install the stop signal handlers\n";
    return 1;
  }

  // The port before the core: a second server on a taken port stops here, having opened
  // no database.
  server::LoopbackServer server(server::makeToken());
  std::string error;
  if (!server.bind(options.port, error)) {
    std::cerr << "orbisk serve: " << error << "\n";
    return 1;
  }
  api::App app(api::appOptionsFromEnvironment(options.dataDir));
  std::cout << "Orbisk is running at " << server.url() << std::endl;

  std::thread waiter([&] {
    char byte = 0;
    while (::read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ai::stopModelCalls();  // the server waits for its calls; one may be waiting for the model
    server.stop();
  });
  server.run(app.commands());
  // run() also returns if the listener fails; wake the waiter in that case.
  onStopSignal(0);
  waiter.join();
  return 0;
}

}  // namespace orbisk::cli
