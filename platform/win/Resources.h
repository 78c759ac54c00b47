#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Module resources: files compiled into the binary as byte tables (the CMake
// function quavorine_resources), looked up by type and name or by type and
// numeric id. Types and names compare without regard to case. The bytes are
// exactly the file's; they are not zero-terminated.
namespace win {

using ResourceBytes = std::span<const std::uint8_t>;

std::optional<ResourceBytes> findResource(std::string_view type, std::string_view name);
std::optional<ResourceBytes> findResource(std::string_view type, int id);

// One compiled resource: name is null for a resource known by its id.
struct ResourceEntry {
    const char* type;
    const char* name;
    int id;
    const std::uint8_t* data;
    std::size_t size;
};

// The generated table of a binary registers itself with one of these, from the
// binary's load to its unload. Tables registered earlier are searched first.
class ResourceRegistration {
public:
    ResourceRegistration(const ResourceEntry* entries, std::size_t count);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    const ResourceEntry* entries_;
    std::size_t count_;
};

}  // namespace win
