#pragma once
// EventRows: one range of the game server's numbered events as the main scene's dispatch looks them
// up — a row per code, naming the shape its data must have and the handler it goes to, and the events
// of the range that come without data. The screens' tables are built with the program, in the start-up
// wiring (app/), and reach the main scene in its parts; a code twice or out of the range stops the
// build there (oneRowPerCode, and the index's bounds check in a constant expression).
//
// Handlers run on the socket's receive thread, one message at a time in arrival order; whatever they
// change on screen they post to the main thread.

#include "common/net/EventCode.h"
#include "net/EventData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One event with data: its code, the check of its data's shape (fits<shape>) and its handler.
struct EventRow {
    EventCode code;
    bool (*fits)(const EventData& d);
    void (*handle)(const EventData& d);
};

// One event without data and its handler.
struct BareEventRow {
    EventCode code;
    void (*handle)();
};

// The shape check of a row, in EventData's letters ("*": a list of texts).
template <EventShape S> bool fits(const EventData& d) {
    return d.matches<S>();
}

// The rows of one range of codes, indexed by code without a search.
class EventRows {
public:
    static constexpr int kCodesPerRange = 100;

    template <std::size_t N>
    constexpr EventRows(EventCode first, const EventRow (&rows)[N]) : EventRows(first, rows, {}) {}
    template <std::size_t N, std::size_t M>
    constexpr EventRows(EventCode first, const EventRow (&rows)[N], const BareEventRow (&bare)[M])
        : EventRows(first, std::span<const EventRow>(rows), std::span<const BareEventRow>(bare)) {}

    // A code twice would leave only its last row reachable.
    constexpr bool oneRowPerCode() const {
        std::size_t filled = 0;
        for (std::uint8_t slot : slots_)
            filled += slot != 0;
        for (std::size_t i = 0; i < bare_.size(); ++i)
            for (std::size_t j = i + 1; j < bare_.size(); ++j)
                if (bare_[i].code == bare_[j].code) return false;
        return filled == rows_.size();
    }

    // The event `code` with data `d`: its handler when the code has a row and `d` fits it, else nothing.
    void dispatch(int code, const EventData& d) const {
        if (code < first_ || code >= first_ + kCodesPerRange) return;
        const std::uint8_t slot = slots_[std::size_t(code - first_)];
        if (slot == 0) return;
        const EventRow& row = rows_[slot - 1];
        if (row.fits(d)) row.handle(d);
    }
    // The event `code` without data.
    void dispatch(int code) const {
        for (const BareEventRow& row : bare_)
            if (static_cast<int>(row.code) == code) row.handle();
    }

private:
    constexpr EventRows(EventCode first, std::span<const EventRow> rows, std::span<const BareEventRow> bare)
        : rows_(rows), bare_(bare), first_(static_cast<int>(first)) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            slots_.at(std::size_t(static_cast<int>(rows[i].code) - first_)) = std::uint8_t(i + 1);
        for (const BareEventRow& row : bare)
            (void)slots_.at(std::size_t(static_cast<int>(row.code) - first_));
    }

    std::span<const EventRow> rows_;
    std::span<const BareEventRow> bare_;
    int first_;
    // Slot code - first holds the row's place + 1, 0 when the code has no row with data.
    std::array<std::uint8_t, kCodesPerRange> slots_{};
};
