// The start-up commands of panel controllers, written as their data sheets list them:
//
//     "01 +20; 3A 55; E0 0F 24 1C"
//
// Each record is a command and its parameters in hexadecimal; "+20" waits that many milliseconds.
#pragma once

#include <initializer_list>
#include <string_view>

namespace fw {

// The way to a controller.
struct CommandPort {
    void (*command)(int);
    void (*data)(int);
    bool one_register_a_byte = false; // each parameter has a command of its own, counting up from the record's

    void Send(int code, std::initializer_list<int> parameters = {}) const;
    void Run(std::string_view sequence) const;

private:
    void SendParameter(int code, int position, int value) const;
};

void WaitForPanel(int milliseconds);

} // namespace fw
