// Operator controls of a running server, for tests and demos: one command per line, one
// reply line each ("ok ..." or "error ..."). TControl executes commands; TControlSocket
// serves them on a Unix-domain socket in the data folder, readable and writable by the
// server's user only; ControlClient sends one command to such a socket (--ctl).
//
// Commands: reinit PREFIX..., list FULLCODE [NAME [PRICE]], delist FULLCODE, drop, pause,
// resume, advance MINUTES, status.
//
// Thread: TControl::Execute from any thread; TControlSocket runs on the server's I/O threads.
#pragma once

#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <memory>
#include <string>

#include "core/Status.h"

class TServer;
class TMarketGate;
class TMarketDriver;

class TControl {
  public:
    TControl(TServer* server, TMarketGate* gate, TMarketDriver* driver)
        : server_(server), gate_(gate), driver_(driver) {}

    std::string Execute(const std::string& line);

  private:
    TServer* server_;
    TMarketGate* gate_;
    TMarketDriver* driver_;  // may be null (no "advance")
};

class TControlSocket {
  public:
    TControlSocket(asio::io_context& io, TControl* control);
    ~TControlSocket();
    TControlSocket(const TControlSocket&) = delete;
    TControlSocket& operator=(const TControlSocket&) = delete;

    // Fails when another live server answers on `path`; a stale socket file is replaced.
    TStatus Open(const std::string& path);
    void Close();

  private:
    void Accept();

    asio::io_context& io_;
    TControl* control_;
    asio::local::stream_protocol::acceptor acceptor_;
    std::string path_;
};

// Sends one command and returns the reply line.
TStatus ControlClient(const std::string& path, const std::string& command, std::string* reply);
