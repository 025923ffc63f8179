#pragma once

#include "standalone/JackLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// A JACK server of the test's own (the dummy driver: no sound card, cycles at
// the pace of a real one) and the clients a test starts on it, all ended with
// the test however it ends.
//
// JACK keeps a small per-machine table of servers, and reclaims the place of
// a dead one only when a server of the same name registers. So each test's
// server has a fixed name, the test's own: whatever a failed run left behind,
// the next run of the test takes that place again.
struct DummyJackServer
{
    // A program that runs until the test ends. It is asked to end (SIGTERM),
    // also when the test process itself is killed: a server killed outright
    // keeps its place in the table.
    struct Program
    {
        bool start (const std::vector<std::string>& arguments)
        {
            std::vector<std::string> wrapped { "setpriv", "--pdeathsig", "TERM" };
            wrapped.insert (wrapped.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (const auto& argument : wrapped)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);

            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init (&quiet);
            posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            const auto started = posix_spawnp (&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy (&quiet);
            if (! started)
                pid = -1;
            return started;
        }

        ~Program() { end(); }

        void end()
        {
            if (pid <= 0)
                return;
            ::kill (pid, SIGTERM);
            for (int tries = 0; tries < 500; ++tries)
            {
                if (waitpid (pid, nullptr, WNOHANG) == pid)
                {
                    pid = -1;
                    return;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }

        pid_t pid = -1;
    };

    static bool isInstalled() { return std::system ("command -v jackd > /dev/null && command -v jack_midiseq > /dev/null") == 0; }

    // Starts it and waits until clients can reach it.
    bool start()
    {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto name = std::string ("velmorin-") + (test != nullptr ? std::string (test->test_suite_name()) + "-" + test->name() : "test");
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        if (! server.start ({ "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" }))
            return false;

        // Much sooner than jack_wait, which looks once a second.
        const auto* jack = JackLibrary::get();
        for (int tries = 0; jack != nullptr && tries < 500; ++tries)
        {
            jack_status_t status {};
            if (auto* client = jack->clientOpen ("velmorin-wait", JackNoStartServer, &status))
            {
                jack->clientClose (client);
                return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }

    Program server;
};
