// KSP errors: every error is thrown as an ErrorCode and caught only by the run, which reports it;
// the detail text of the last raise lives in the run state. The text of code N is string 16802 + N.
#pragma once

#include <string>

enum EKspError {
    KSP_ERR_NONE = 0,
    KSP_ERR_SYNTAX = 1,
    KSP_ERR_DIVIDE_BY_ZERO = 2,
    KSP_ERR_ARG_COUNT = 3,
    KSP_ERR_UNKNOWN_PROCEDURE = 4,
    KSP_ERR_UNKNOWN_VARIABLE = 5,
    KSP_ERR_CONSTANT = 6,
    KSP_ERR_OUT_OF_MEMORY = 7,
    KSP_ERR_CLOSING_QUOTE = 8,
    KSP_ERR_TOO_COMPLEX = 9,
    KSP_ERR_TYPES = 10,
    KSP_ERR_REDEFINED = 11,
    KSP_ERR_STACK_OVERFLOW = 12,
    KSP_ERR_CODE_STACK = 13,
    KSP_ERR_RANGE = 14,
    KSP_ERR_ONLY_IN_BODY = 15,
    KSP_ERR_NOT_IN_BODY = 16,
    KSP_ERR_PROGRAM_ERROR = 17,
    KSP_ERR_MISC = 18,
    KSP_ERR_PARENTHESES = 19,
    KSP_ERR_UNDEF = 20,
    KSP_ERR_EXIT = 21,
    KSP_ERR_CANCEL = 22,
    KSP_ERR_INCLUDE = 23,
    KSP_ERR_DISABLED = 24,
    KSP_ERR_LOAD_LIBRARY = 25,
    KSP_ERR_NO_PROC = 26,
};

inline constexpr int kKspErrorTextBase = 16802;

class ErrorCode {
public:
    explicit ErrorCode(int code) : m_code(code) {}
    int GetCode() const { return m_code; }

private:
    int m_code;
};

// Keeps the detail (none for null) as the last raised error's and throws the code.
[[noreturn]] void KspRaise(int code, const char* detail);
// While a program text is being evaluated: raises error 3 with the built-in's name. Otherwise
// answers 0, and the caller goes on with its property defaults.
int KspArgumentError(const char* name);
// The detail of the last raise ("" for none).
const std::string& KspLastErrorDetail();

// The text of an error's report: the code with its text, then the detail cut so that the whole
// stays within 127 characters; for error 17 the detail alone, at most 128 characters. An empty
// detail counts as none. Cuts fall on UTF-8 character boundaries.
std::string KspErrorReport(int code, const std::string& detail);
