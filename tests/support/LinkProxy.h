#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the internet between a client and its server: a TCP proxy on loopback
// that holds every chunk for a delay in each direction and, when given a rate, lets no
// direction pass more bytes per second than that. It also counts round trips: every time
// a client speaks again after its server has answered, and every connection it opens (the
// TCP handshake), is one.
class LinkProxy {
public:
    struct Link {
        std::chrono::milliseconds delayEachWay{0};
        std::int64_t bytesPerSecond = 0; // 0: as fast as loopback goes
    };

    // Listens on a free loopback port and forwards every connection to host:port.
    LinkProxy(std::string upstreamHost, int upstreamPort, Link link);
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    bool listening() const { return m_listener >= 0; }
    int port() const { return m_port; }

    std::int64_t roundTrips() const { return m_roundTrips.load(); }
    std::int64_t connectionsOpened() const { return m_connections.load(); }
    std::int64_t bytesToServer() const { return m_bytesUp.load(); }
    std::int64_t bytesToClient() const { return m_bytesDown.load(); }
    void resetCounts();

    // Cuts every connection open now, as a dropped link would; new ones are let through.
    void cutAll();
    // Cuts the connection that next carries that many more bytes in that direction, as a
    // link dropped in the middle of a message would: the bytes up to the count get through,
    // nothing after them. Once; a negative count takes the cut back.
    enum class Direction { ToServer, ToClient };
    void cutAfter(Direction direction, std::int64_t bytes);

private:
    struct Session;
    void acceptLoop();
    void serve(std::shared_ptr<Session> session);

    std::string m_host;
    int m_upstreamPort;
    Link m_link;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::int64_t> m_roundTrips{0};
    std::atomic<std::int64_t> m_connections{0};
    std::atomic<std::int64_t> m_bytesUp{0};
    std::atomic<std::int64_t> m_bytesDown{0};
    std::atomic<std::int64_t> m_cutToServer{-1}; // bytes still let through; -1: no cut armed
    std::atomic<std::int64_t> m_cutToClient{-1};
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Session>> m_sessions;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
