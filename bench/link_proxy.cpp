// Puts the internet between a client and its server on this machine: listens on a free
// loopback port, forwards every connection to the server given, and holds each chunk for
// the delay given in each direction, so the real program can be tried as an operator 30-80
// ms from the team's server would use it.
//   link_proxy HOST PORT DELAY_MS_EACH_WAY [BYTES_PER_SECOND]
#include "tests/support/LinkProxy.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: link_proxy HOST PORT DELAY_MS_EACH_WAY [BYTES_PER_SECOND]\n";
        return 2;
    }
    const int port = std::atoi(argv[2]);
    const int delay = std::atoi(argv[3]);
    const long long rate = argc == 5 ? std::atoll(argv[4]) : 0;
    if (port <= 0 || port > 65535 || delay < 0 || rate < 0) {
        std::cerr << "link_proxy: the port, the delay and the rate are whole numbers\n";
        return 2;
    }
    LinkProxy proxy(argv[1], port, LinkProxy::Link{std::chrono::milliseconds(delay), rate});
    if (!proxy.listening()) {
        std::cerr << "link_proxy: could not listen on loopback\n";
        return 1;
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::cout << proxy.port() << std::endl;
    while (!stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::cout << "round trips " << proxy.roundTrips() << ", connections " << proxy.connectionsOpened() << std::endl;
    return 0;
}
