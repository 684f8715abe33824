// How a row of the command table names where its value goes, as constant data:
// bind::to<&ExportRequest::output> for an option or an argument, bind::runs<run_export> for
// the command that reads the request. The member's type tells what the command line gives it:
//   bool                                  a flag
//   std::string                           one value, as given
//   std::vector<std::string>              each value given, in their order
//   std::array<std::optional<std::string>, N>  one value, to the row's element
//   an enum or char, or an optional of one     one of the row's choices
#pragma once

#include <any>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "adresar-tool/command_line/command_table.h"

namespace bind {

// A text for each type, that names it in a constant expression, so that the table's checks
// see a row bound to another command's request. (Not the address of an object for each type:
// GCC does not compare those in a constant expression under -fsanitize=null.)
template <typename T>
constexpr std::string_view type_name() {
    return __PRETTY_FUNCTION__;
}
template <typename T>
inline constexpr std::string_view type_of = type_name<T>();

template <typename Pointer>
struct MemberPointer;
template <typename Request_, typename Type_>
struct MemberPointer<Type_ Request_::*> {
    using Request = Request_;
    using Type = Type_;
};

template <typename T>
struct Unwrapped {
    using Type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
    using Type = T;
};

template <typename T>
inline constexpr bool is_element_array = false;
template <std::size_t n>
inline constexpr bool is_element_array<std::array<std::optional<std::string>, n>> = true;

template <typename T>
inline constexpr bool is_flag = std::is_same_v<T, bool>;
template <typename T>
inline constexpr bool is_text = std::is_same_v<T, std::string> ||
                                std::is_same_v<T, std::vector<std::string>> || is_element_array<T>;
template <typename T>
inline constexpr bool is_chosen = !is_flag<T> && !is_text<T>;

template <auto member>
void put(std::any& request, [[maybe_unused]] std::size_t element, [[maybe_unused]] const char* text,
         [[maybe_unused]] int choice) {
    using Pointer = MemberPointer<decltype(member)>;
    using Type = typename Pointer::Type;
    Type& to = std::any_cast<typename Pointer::Request&>(request).*member;
    if constexpr (is_flag<Type>) {
        to = true;
    } else if constexpr (std::is_same_v<Type, std::string>) {
        to = text;
    } else if constexpr (std::is_same_v<Type, std::vector<std::string>>) {
        to.emplace_back(text);
    } else if constexpr (is_element_array<Type>) {
        to[element] = text;
    } else {
        to = static_cast<typename Unwrapped<Type>::Type>(choice);
    }
}

// Where an option's or an argument's value goes: a member of the command's request.
template <auto member>
inline constexpr Binding to = [] {
    using Pointer = MemberPointer<decltype(member)>;
    using Type = typename Pointer::Type;
    using Chosen = typename Unwrapped<Type>::Type;
    static_assert(!is_chosen<Type> || std::is_enum_v<Chosen> || std::is_same_v<Chosen, char>,
                  "a member the command line fills is one of the types bind.h lists");
    const Takes takes = is_flag<Type>                                    ? Takes::nothing
                        : std::is_same_v<Type, std::vector<std::string>> ? Takes::each
                                                                         : Takes::one;
    return Binding{type_of<typename Pointer::Request>,
                   is_chosen<Type> ? type_of<Chosen> : std::string_view{}, takes, &put<member>};
}();

// A command whose run function takes no request.
struct NoRequest {};

template <typename Function>
struct RunFunction;
template <typename Request_>
struct RunFunction<int (*)(const Request_&)> {
    using Request = Request_;
};
template <>
struct RunFunction<int (*)()> {
    using Request = NoRequest;
};

template <auto run>
using RequestOf = typename RunFunction<decltype(run)>::Request;

template <auto run>
void start(std::any& request) {
    request.emplace<RequestOf<run>>();
}

template <auto run>
int run_on(const std::any& request) {
    if constexpr (std::is_same_v<RequestOf<run>, NoRequest>) {
        return run();
    } else {
        return run(std::any_cast<const RequestOf<run>&>(request));
    }
}

// The command's run function, int run_x(const XRequest&) or int run_x().
template <auto run>
inline constexpr Runner runs{type_of<RequestOf<run>>, &start<run>, &run_on<run>};

// A value an option allows: what the member gets when name is given.
template <typename T>
constexpr Choice choice(const char* name, T value, const char* note = nullptr, bool listed = true) {
    return {name, static_cast<int>(value), note, listed};
}

template <typename T, std::size_t n>
constexpr Choices choices(const Choice (&list)[n], const char* unknown) {
    return {type_of<T>, list, unknown};
}

}  // namespace bind
