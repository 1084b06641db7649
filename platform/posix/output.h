// Standard output on a POSIX system: one growing buffer, one write(2).
#ifndef PADDLEBALL_PLATFORM_POSIX_OUTPUT_H
#define PADDLEBALL_PLATFORM_POSIX_OUTPUT_H

#include <streambuf>
#include <string>

// A stream buffer that grows to hold everything written between two flushes
// and sends it with as few write calls as the kernel allows (one, unless the
// output is a full pipe). Its memory is kept from flush to flush, so after the
// first board no tick allocates. std::cout writes through one of these on
// standard output for the whole run.
class WholeWriteBuffer : public std::streambuf {
public:
    explicit WholeWriteBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type ch) override;  // grows the buffer
    int sync() override;                      // writes it all

private:
    int fd_;
    std::string buffer_;  // the put area is all of it
};

#endif
