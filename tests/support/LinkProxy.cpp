/*
 * Relays TCP connections from a loopback port to an upstream server while imitating a slower link.
 * One thread accepts; each connection then runs serve(), where two readers stamp what they read
 * with a due time and queue it, and two writers send it on once due. Counters and armed cuts are
 * atomics shared by the connections, and m_mutex guards the session list. Connections end through
 * shutdown(), which wakes blocked threads so that they can be joined.
 */
#include "tests/support/LinkProxy.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    bool lastBeforeTheCut = false; // the link goes once this is through
};

// One direction of one connection: what was read waits here until the link would have
// carried it.
struct Pipe {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Chunk> chunks;
    bool ended = false;
};

int connectTo(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

void noDelay(int fd)
{
    // With Nagle's algorithm left on, small writes could be held back, adding delay the link was
    // not given.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool writeAll(int fd, const std::vector<char>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL
        // turns a write to a closed connection into an error return; SIGPIPE would by default end
        // the process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

} // namespace

struct LinkProxy::Session {
    int client = -1;
    int server = -1;
    // Whether the server has said anything since the client last did: the client's next
    // words then start a new round trip.
    std::atomic<bool> serverSpoke{true};

    // Shuts down without closing: threads blocked in recv() wake, while the descriptor numbers
    // stay taken until the last shared_ptr goes, so no thread reaches a reused number.
    void cut()
    {
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
    }
    ~Session()
    {
        close(client);
        close(server);
    }
};

LinkProxy::LinkProxy(std::string upstreamHost, int upstreamPort, Link link)
    : m_host(std::move(upstreamHost))
    , m_upstreamPort(upstreamPort)
    , m_link(link)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one and getsockname() reads
    // it back. On failure m_listener stays -1 and no thread starts.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LinkProxy::~LinkProxy()
{
    m_stopping = true;
    if (m_listener >= 0) {
        // Wakes the blocked accept(). The join must precede cutAll(): after it no session or
        // thread can be added, so the cut misses none and m_threads can be walked without the
        // lock, which serve() needs to finish.
        shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        close(m_listener);
    }
    cutAll();
    for (std::thread& t : m_threads)
        t.join();
}

void LinkProxy::resetCounts()
{
    m_roundTrips = 0;
    m_connections = 0;
    m_bytesUp = 0;
    m_bytesDown = 0;
}

void LinkProxy::cutAfter(Direction direction, std::int64_t bytes)
{
    (direction == Direction::ToServer ? m_cutToServer : m_cutToClient) = bytes;
}

void LinkProxy::cutAll()
{
    std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Session>& s : m_sessions)
        s->cut();
    m_sessions.clear();
}

void LinkProxy::acceptLoop()
{
    while (!m_stopping) {
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        auto session = std::make_shared<Session>();
        session->client = client;
        session->server = connectTo(m_host, m_upstreamPort);
        if (session->server < 0)
            continue; // the session closes the client, as a refused connection would
        noDelay(client);
        noDelay(session->server);
        ++m_connections;
        ++m_roundTrips; // the handshake
        std::lock_guard lock(m_mutex);
        m_sessions.push_back(session);
        m_threads.emplace_back([this, session] { serve(session); });
    }
}

void LinkProxy::serve(std::shared_ptr<Session> session)
{
    const Link link = m_link;
    // Reads one side and hands what it read to the other after the link's delay.
    const auto reader = [&](int from, Pipe& pipe, bool fromClient) {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            if (fromClient) {
                m_bytesUp += n;
                // serverSpoke starts true, so connect, question, answer, question counts three:
                // the handshake and one per question. A question read in several pieces counts
                // once.
                if (session->serverSpoke.exchange(false))
                    ++m_roundTrips;
            } else {
                m_bytesDown += n;
                session->serverSpoke = true;
            }
            // A cut armed for this direction lets through only the bytes before it.
            std::atomic<std::int64_t>& cut = fromClient ? m_cutToServer : m_cutToClient;
            bool cutHere = false;
            ssize_t passed = n;
            // Connections share this count, so a failed exchange retries with the fresh value.
            // Armed at 100, a read of 60 leaves 40; the next read of 60 passes 40, stores -1 and
            // marks its chunk as the last.
            for (std::int64_t left = cut.load(); left >= 0;) {
                const bool reaches = left <= n;
                if (cut.compare_exchange_weak(left, reaches ? -1 : left - n)) {
                    cutHere = reaches;
                    passed = reaches ? ssize_t(left) : n;
                    break;
                }
            }
            std::lock_guard lock(pipe.mutex);
            pipe.chunks.push_back(
                {Clock::now() + link.delayEachWay, {buffer.begin(), buffer.begin() + passed}, cutHere});
            pipe.ready.notify_one();
            if (cutHere)
                break;
        }
        std::lock_guard lock(pipe.mutex);
        pipe.ended = true;
        pipe.ready.notify_one();
    };
    const auto writer = [&](int to, Pipe& pipe) {
        Clock::time_point lineFree = Clock::now();
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(pipe.mutex);
                // An ended pipe is still drained: the writer leaves only when no chunk is left.
                pipe.ready.wait(lock, [&] { return !pipe.chunks.empty() || pipe.ended; });
                if (pipe.chunks.empty())
                    break;
                chunk = std::move(pipe.chunks.front());
                pipe.chunks.pop_front();
            }
            Clock::time_point arrives = chunk.due;
            if (link.bytesPerSecond > 0) {
                // The line carries one chunk after the other at its rate.
                const auto onTheLine =
                    std::chrono::nanoseconds(std::int64_t(chunk.bytes.size()) * 1'000'000'000 / link.bytesPerSecond);
                // At 100000 bytes a second, 1000 bytes take 10 ms: two such chunks due together at
                // 50 ms on an idle line go out at 50 and 60 ms.
                arrives = std::max(arrives, lineFree + onTheLine);
                lineFree = arrives;
            }
            std::this_thread::sleep_until(arrives);
            if (!writeAll(to, chunk.bytes) || chunk.lastBeforeTheCut) {
                session->cut();
                break;
            }
        }
        // Passes the end of the stream on as a half-close, so a client that has finished sending
        // can still receive its answer.
        shutdown(to, SHUT_WR);
    };
    Pipe up;
    Pipe down;
    std::thread upReader(reader, session->client, std::ref(up), true);
    std::thread downReader(reader, session->server, std::ref(down), false);
    std::thread upWriter(writer, session->server, std::ref(up));
    writer(session->client, down);
    // The server is gone: so is the connection, whatever the client still sends.
    session->cut();
    // The threads use the pipes and captured locals on this stack, so all must end before it
    // unwinds.
    upWriter.join();
    upReader.join();
    downReader.join();
    std::lock_guard lock(m_mutex);
    std::erase(m_sessions, session);
}
