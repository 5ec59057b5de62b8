/*
 * Holds either a success value of type T or an error string in one variant. The static ok and fail
 * functions are the only ways to build one.
 */
#pragma once
// A value or an error text, for expected failures that cross module borders.
#include <string>
#include <utility>
#include <variant>

namespace orlune {

template <typename T>
class Result {
public:
    // Building by index rather than by type keeps Result<std::string> unambiguous, since both of
    // its alternatives are strings.
    static Result ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result fail(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool has_value() const { return data_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // std::get throws std::bad_variant_access when the result holds an error, so check has_value
    // first.
    T& value() { return std::get<0>(data_); }
    const T& value() const { return std::get<0>(data_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(data_); }

private:
    template <std::size_t I, typename U>
    Result(std::in_place_index_t<I> tag, U&& v) : data_(tag, std::forward<U>(v)) {}
    std::variant<T, std::string> data_;
};

}  // namespace orlune
