// The workbench's server: cpp-httplib on 127.0.0.1, the guard before every
// route, the file watched on a thread of its own, and the end on a signal.
#include "report/serve/server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

#include "notebook/notebook.h"
#include "report/command_output.h"
#include "report/open_page.h"
#include "report/serve/file_watch.h"
#include "report/serve/guard.h"
#include "report/serve/workbench.h"
#include "report/serve/workbench_page.h"
#include "report/serve/workbench_texts.h"

namespace foucault::report {

namespace {

// A page's stream of events says it is still there this often, so that a
// closed page's connection ends.
constexpr std::chrono::seconds kEventsHeartbeat{15};

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// An answer of a known length, which the library sends as it is: what it
// would compress on the fly (Brotli at its best, a third of a second for a
// page) is no gain on the loopback.
void answer(httplib::Response& res, std::string body, const char* type) {
  auto text = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(
      text->size(), type, [text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(text->data() + offset, std::min(length, text->size() - offset));
      });
}

std::function<std::string(const char*)> values_of(const httplib::Request& req) {
  return [&req](const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
  };
}

// Every rule of the guard, before any route: the loopback's own name, the
// methods of the page, a state change only from the page, and the secret.
httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res,
                                       const std::string& secret, int port) {
  using Handled = httplib::Server::HandlerResponse;
  if (!host_allowed(req.get_header_value("Host"), port)) {
    refuse(res, 403, "this server answers to 127.0.0.1:" + std::to_string(port) + " only");
    return Handled::Handled;
  }
  if (req.method != "GET" && req.method != "POST") {
    refuse(res, 405, "only GET and POST");
    return Handled::Handled;
  }
  if (req.method == "POST" && !origin_allowed(req.get_header_value("Origin"), port)) {
    refuse(res, 403, "a change comes from the workbench's own page only");
    return Handled::Handled;
  }
  // The address printed: its secret becomes the cookie, and the address
  // in the browser loses it.
  if (req.method == "GET" && req.path == "/" && req.has_param("token")) {
    if (!same_secret(req.get_param_value("token"), secret)) {
      refuse(res, 403, "this is not the address the workbench printed");
      return Handled::Handled;
    }
    res.status = 303;
    res.set_header("Location", "/");
    res.set_header("Set-Cookie", secret_cookie(secret));
    return Handled::Handled;
  }
  if (!same_secret(cookie_value(req.get_header_value("Cookie"), kSecretCookie), secret)) {
    refuse(res, 403, "open the address the workbench printed");
    return Handled::Handled;
  }
  return Handled::Unhandled;
}

void add_routes(httplib::Server& server, Workbench& bench) {
  const auto page = [&bench](const httplib::Request& req, httplib::Response& res) {
    try {
      answer(res, bench.page(view_from(values_of(req))), "text/html; charset=utf-8");
    } catch (const std::invalid_argument& error) {
      refuse(res, 400, error.what());
    }
  };
  server.Get("/", page);
  server.Get("/view", page);
  server.Get("/workbench.js", [](const httplib::Request&, httplib::Response& res) {
    answer(res, std::string(workbench_script()), "text/javascript; charset=utf-8");
  });
  server.Get("/workbench.css", [](const httplib::Request&, httplib::Response& res) {
    answer(res, std::string(workbench_style()), "text/css; charset=utf-8");
  });
  server.Get("/tester.png", [&bench](const httplib::Request& req, httplib::Response& res) {
    try {
      const auto values = values_of(req);
      answer(res, bench.tester_png(view_from(values), tester_ask_from(values)), "image/png");
    } catch (const std::invalid_argument& error) {
      refuse(res, 400, error.what());
    }
  });
  server.Get("/events", [&bench](const httplib::Request&, httplib::Response& res) {
    auto seen = std::make_shared<std::uint64_t>(0);
    res.set_chunked_content_provider(
        "text/event-stream", [&bench, seen](std::size_t, httplib::DataSink& sink) {
          // The version at once, then each new one, and a comment when
          // nothing changed for a while; the wait ends when the server does.
          const std::uint64_t now =
              bench.wait_past(*seen, *seen == 0 ? std::chrono::seconds(0) : kEventsHeartbeat);
          if (now == 0) return false;
          const std::string message =
              now == *seen ? ": still here\n\n" : "data: " + std::to_string(now) + "\n\n";
          *seen = now;
          return sink.write(message.data(), message.size());
        });
  });
  server.Post("/readings", [&bench](const httplib::Request& req, httplib::Response& res) {
    TypedSet typed;
    for (int zone = 1; req.has_param(("zone" + std::to_string(zone)).c_str()); ++zone) {
      typed.zones.push_back(req.get_param_value(("zone" + std::to_string(zone)).c_str()));
    }
    const auto values = values_of(req);
    typed.date = values("date");
    typed.session = values("session");
    typed.angle = values("angle");
    typed.rezeroed = values("rezeroed") == "true";
    const SetAnswer added = bench.add_set(typed);
    const nlohmann::json reply = {
        {"added", added.added}, {"field", added.field}, {"message", added.message}};
    res.status = added.added ? 200 : 422;
    answer(res, reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
           "application/json");
  });
}

#ifdef _WIN32
// The console's Ctrl+C and close, which Windows reports on a thread of its
// own to a plain function.
std::atomic<std::function<void()>*>& console_end() {
  static std::atomic<std::function<void()>*> end{nullptr};
  return end;
}

BOOL WINAPI on_console_event(DWORD) {
  if (std::function<void()>* end = console_end().load()) (*end)();
  return TRUE;
}
#endif

}  // namespace

ExitStatus run_serve(const ServeCommand& command, Streams streams) {
#ifndef _WIN32
  // Ctrl+C and SIGTERM are taken by one thread that ends the server; every
  // thread started from here on has them blocked.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
#endif
  const Language language = language_of(command.language);
  if (command.notebook_path == "-") {
    complain(streams.err, "serve: follows a file; standard input cannot be followed");
    return ExitStatus::bad_command_line;
  }
  Source first;
  try {
    first = load_source(command.notebook_path, command.journal, streams.in, streams.err);
  } catch (const notebook::InputError& error) {
    print(streams.err, std::string(error.what()) + "\n");
    return ExitStatus::bad_input;
  } catch (const std::invalid_argument& error) {
    complain(streams.err, error.what());
    return ExitStatus::bad_command_line;
  }
  Workbench bench(command.notebook_path, command.journal, language, std::move(first));
  std::optional<FileWatch> watch;
  try {
    watch.emplace(bench.watched_path());
  } catch (const std::runtime_error& error) {
    complain(streams.err, error.what());
    return ExitStatus::bad_input;
  }

  httplib::Server server;
  const std::string secret = random_secret();
  int port = command.port;
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    complain(streams.err, "--port: 127.0.0.1:" + std::to_string(command.port) +
                              " cannot be listened on (another program may have it)");
    return ExitStatus::bad_command_line;
  }
  server.set_payload_max_length(kMostBodyBytes);
  server.set_keep_alive_timeout(1);
  // Each answer at once: without it, the header and the body wait on the
  // browser's delayed acknowledgement, tens of milliseconds each.
  server.set_tcp_nodelay(true);
  server.set_default_headers({{"Content-Security-Policy", std::string(content_security_policy())},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Frame-Options", "DENY"},
                              {"Cache-Control", "no-store"}});
  server.set_pre_routing_handler(
      [&secret, port](const httplib::Request& req, httplib::Response& res) {
        return guard(req, res, secret, port);
      });
  add_routes(server, bench);

  std::atomic<bool> ended{false};
  const std::function<void()> end = [&] {
    if (ended.exchange(true)) return;
    bench.stop();
    watch->stop();
    server.stop();
  };
#ifdef _WIN32
  console_end() = const_cast<std::function<void()>*>(&end);
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  std::thread signals([&ending, &end] {
    int signal = 0;
    sigwait(&ending, &signal);
    end();
  });
#endif
  std::thread watcher([&] {
    while (watch->wait_for_change()) bench.reload();
  });

  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + secret;
  std::string said(workbench_texts(language).serving);
  said.replace(said.find("{}"), 2, address);
  print(streams.out, said + "\n");
  std::fflush(streams.out);
  std::thread opener;
  if (!command.no_open) {
    opener = std::thread([address, &streams] {
      if (const std::string error = open_in_browser(address); !error.empty()) {
        complain(streams.err, "the page could not be shown: " + error);
      }
    });
  }
  const bool listened = server.listen_after_bind();
  end();
  watcher.join();
  if (opener.joinable()) opener.join();
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, FALSE);
  console_end() = nullptr;
#else
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
#endif
  if (!listened && !ended) return ExitStatus::bad_input;
  return ExitStatus::done;
}

int serve_main(int argc, const char* const* argv, Streams streams) {
  CLI::App app{"The workbench of foucault-report.", "foucault-report"};
  // "/path" is a file on every system, never a Windows-style option.
  app.allow_windows_style_options(false);
  app.footer(kExitStatusFooter);
  ServeCommand command;
  CLI::App* serve = add_serve_options(app, command);
  app.require_subcommand(1, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    print(streams.out, serve->help(app.get_name()));
    return 0;
  } catch (const CLI::ParseError& error) {
    complain(streams.err, error.what());
    print(streams.err, "Run with --help for more information.\n");
    return static_cast<int>(ExitStatus::bad_command_line);
  }
  try {
    return static_cast<int>(run_serve(command, streams));
  } catch (const std::exception& error) {
    complain(streams.err, std::string("cannot serve: ") + error.what());
    return static_cast<int>(ExitStatus::bad_input);
  }
}

}  // namespace foucault::report
