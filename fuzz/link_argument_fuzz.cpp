// The link argument: anything gives nothing or COM/UDP with a port 1..65535,
// and the canonical form of a choice reads back as the same choice.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "link/link_setup.h"
#include "link/send_cycle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string argument = TextOf(data, size);
    const auto choice = ParseLinkArgument(argument);
    if (!choice) {
        const std::string message = NotRecognizedMessage(argument);
        Require(message.find("\"" + argument + "\"") != std::string::npos, "the message quotes the argument");
        return 0;
    }
    Require(choice->LinkMode == kLinkSerial || choice->LinkMode == kLinkUdp, "serial or UDP");
    Require(choice->Port >= 1 && choice->Port <= 65535, "port 1..65535");
    const std::string canonical =
        (choice->LinkMode == kLinkSerial ? "COM" : "UDP") + std::to_string(choice->Port);
    Require(ParseLinkArgument(canonical) == choice, "canonical argument reads back");
    return 0;
}
