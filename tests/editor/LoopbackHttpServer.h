// A small HTTP/1.0 server on 127.0.0.1 that the test starts: each path answers with a fixed body,
// or stalls after its headers to play a stuck server. Each connection is answered on a thread of
// its own, so that a stalled one holds up no other.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class LoopbackHttpServer : private juce::Thread
{
public:
    LoopbackHttpServer() : juce::Thread ("loopback http")
    {
        listening = socket.createListener (0, "127.0.0.1");
        if (listening)
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        socket.close();
        stopThread (5000);
        for (auto& connection : connections)
            connection.join();
    }

    bool isListening() const noexcept { return listening; }

    juce::String url (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (socket.getBoundPort()) + path;
    }

    /** Serves the bytes of the text at the path. */
    void serve (const juce::String& path, const juce::String& body)
    {
        const std::lock_guard<std::mutex> guard (lock);
        bodies[path] = body;
    }

    /** The path sends its headers and a few bytes, then nothing until the server goes. */
    void stall (const juce::String& path)
    {
        const std::lock_guard<std::mutex> guard (lock);
        stalled.insert (path);
    }

    int requestCount() const noexcept { return requests.load(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::shared_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
            if (client == nullptr)
                continue;
            connections.emplace_back ([this, client] { answer (*client); });
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::String request;
        char byte = 0;
        while (! request.endsWith ("\r\n\r\n") && request.length() < 8192)
        {
            if (client.waitUntilReady (true, 2000) != 1 || client.read (&byte, 1, true) != 1)
                return;
            request += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
        }
        ++requests;

        const auto path = request.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        juce::String body;
        bool found = false, stuck = false;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (auto it = bodies.find (path); it != bodies.end())
            {
                body = it->second;
                found = true;
            }
            stuck = stalled.count (path) > 0;
        }

        if (stuck)
        {
            const juce::String head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"entries\": [";
            client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
            while (! threadShouldExit())
                juce::Thread::sleep (20);
            return;
        }

        const auto bytes = body.getNumBytesAsUTF8();
        const juce::String head = juce::String (found ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found")
                                  + "\r\nContent-Type: application/json\r\nContent-Length: " + juce::String ((juce::int64) bytes)
                                  + "\r\nConnection: close\r\n\r\n";
        writeAll (client, head.toRawUTF8(), head.getNumBytesAsUTF8());
        writeAll (client, body.toRawUTF8(), bytes);
    }

    static void writeAll (juce::StreamingSocket& client, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto sent = client.write (data, (int) std::min<size_t> (size, 65536));
            if (sent <= 0)
                return;
            data += sent;
            size -= (size_t) sent;
        }
    }

    juce::StreamingSocket socket;
    bool listening = false;
    std::mutex lock;
    std::map<juce::String, juce::String> bodies;
    std::set<juce::String> stalled;
    std::atomic<int> requests { 0 };
    std::vector<std::thread> connections;   // touched by the accepting thread, joined after it ends
};
