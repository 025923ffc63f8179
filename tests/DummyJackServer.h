#pragma once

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
struct DummyJackServer
{
    // A program that runs until the test ends. It is asked to end (SIGTERM):
    // a server killed outright keeps its place among the few servers JACK
    // allows on a machine, and enough of them stop any new server starting.
    struct Program
    {
        bool start (const std::vector<std::string>& arguments)
        {
            std::vector<char*> argv;
            for (const auto& argument : arguments)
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

        ~Program()
        {
            if (pid <= 0)
                return;
            ::kill (pid, SIGTERM);
            for (int tries = 0; tries < 100; ++tries)
            {
                if (waitpid (pid, nullptr, WNOHANG) == pid)
                    return;
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        pid_t pid = -1;
    };

    static bool isInstalled() { return std::system ("command -v jackd > /dev/null && command -v jack_midiseq > /dev/null") == 0; }

    // Starts it and waits until clients can reach it.
    bool start()
    {
        const auto name = "velmorin-test-" + std::to_string (getpid());
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        return server.start ({ "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" })
               && std::system ("jack_wait --wait --timeout 5 > /dev/null") == 0;
    }

    Program server;
};
