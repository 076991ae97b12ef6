#include "cli/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "api/app.h"
#include "server/loopback_server.h"

namespace orbisk::cli {

int runServe(const Options& options) {
  // Block the stop signals before any thread exists, so every thread inherits the mask
  // and only the waiting thread below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  api::App app(api::appOptionsFromEnvironment(options.dataDir));
  server::LoopbackServer server(app.commands(), server::makeToken());
  std::string error;
  if (!server.bind(options.port, error)) {
    std::cerr << "orbisk serve: " << error << "\n";
    return 1;
  }
  std::cout << "Orbisk is running at " << server.url() << std::endl;

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  server.run();
  // run() also returns if the listener fails; wake the waiter in that case.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}

}  // namespace orbisk::cli
