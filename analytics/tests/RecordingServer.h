// Test fixture: runs recording_server.py on 127.0.0.1 at a port it picks, with a scripted list of answers,
// and reads back the requests it recorded. Started in the constructor, stopped by its pid in the destructor.
#pragma once

#include "testing/TempFolder.h"

#include <cpprest/json.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace AnalyticsTest {

// One scripted answer, built as Answer().status(404).body("x").
struct Answer {
    int status_ = 200;
    std::string body_;
    int delayMs_ = 0;
    long size_ = -1;        // when >= 0: a body of that many 'x' bytes instead of body_
    bool chunked_ = false;  // chunked transfer encoding instead of a Content-Length
    bool rawBytes_ = false; // body_ holds bytes that need not be UTF-8

    Answer& status(int value) { return status_ = value, *this; }
    Answer& body(std::string value) { return body_ = std::move(value), *this; }
    Answer& bytes(std::string value) { return body_ = std::move(value), rawBytes_ = true, *this; }
    Answer& delayMs(int value) { return delayMs_ = value, *this; }
    Answer& size(long value) { return size_ = value, *this; }
    Answer& chunked() { return chunked_ = true, *this; }
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
        return {};
    }
};

inline std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class RecordingServer {
public:
    // With tls, the server speaks HTTPS with a fresh self-signed certificate for 127.0.0.1 (certificate()).
    explicit RecordingServer(std::vector<Answer> answers, bool tls = false) : folder_("uret-http") {
        web::json::value script = web::json::value::array(answers.size());
        for (size_t i = 0; i < answers.size(); ++i) {
            const Answer& a = answers[i];
            web::json::value entry = web::json::value::object();
            entry["status"] = a.status_;
            entry["delay_ms"] = a.delayMs_;
            entry["chunked"] = web::json::value::boolean(a.chunked_);
            if (a.size_ >= 0)
                entry["size"] = web::json::value::number(static_cast<int64_t>(a.size_));
            else if (a.rawBytes_)
                entry["body_hex"] = web::json::value::string(toHex(a.body_));
            else
                entry["body"] = web::json::value::string(a.body_);
            script[i] = entry;
        }
        const auto scriptFile = folder_.write("script.json", script.serialize());
        log_ = folder_ / "requests.log";

        // The server reads its stdin until the end, which comes when this process ends in any way, so a
        // test that dies leaves no server behind. Close-on-exec keeps other servers off these pipes.
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string scriptPath = scriptFile.string(), logPath = log_.string();
        const std::string errorsPath = (folder_ / "server-errors.log").string();
        // posix_spawn rather than fork: the test process already runs the HTTP library's threads.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string certPath = (folder_ / "cert.pem").string(),
                          keyPath = (folder_ / "key.pem").string();
        if (tls && std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                keyPath + "' -out '" + certPath + "' >/dev/null 2>&1")
                                   .c_str()) != 0)
            throw std::runtime_error("openssl could not make a certificate");
        certificate_ = certPath;
        char* argv[] = {const_cast<char*>("python3"),
                        const_cast<char*>(OV_RECORDING_SERVER),
                        const_cast<char*>(scriptPath.c_str()),
                        const_cast<char*>(logPath.c_str()),
                        tls ? const_cast<char*>(certPath.c_str()) : nullptr,
                        const_cast<char*>(keyPath.c_str()),
                        nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdinPipe_ = in[1];
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        if (pid_ < 0 || line.empty()) {
            stop();
            throw std::runtime_error("the recording server did not start");
        }
        url_ = (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + line;
    }
    ~RecordingServer() { stop(); }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // "http://127.0.0.1:<port>" ("https://" with tls)
    const std::string& url() const { return url_; }
    const std::string& certificate() const { return certificate_; }

    std::vector<RecordedRequest> requests() const {
        std::vector<RecordedRequest> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            const web::json::value entry = web::json::value::parse(line);
            RecordedRequest request;
            request.method = entry.at("method").as_string();
            request.path = entry.at("path").as_string();
            for (const auto& pair : entry.at("headers").as_array())
                request.headers.emplace_back(pair.at(0).as_string(), pair.at(1).as_string());
            request.body = fromHex(entry.at("body_hex").as_string());
            out.push_back(std::move(request));
        }
        return out;
    }

private:
    void stop() {
        if (stdinPipe_ >= 0) {
            close(stdinPipe_);
            stdinPipe_ = -1;
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    OV::TESTING::TempFolder folder_;
    std::filesystem::path log_;
    std::string url_;
    std::string certificate_;
    pid_t pid_ = -1;
    int stdinPipe_ = -1;
};

} // namespace AnalyticsTest
