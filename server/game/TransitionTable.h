#pragma once
// TransitionTable: a state machine written as its table — each row a state, an event, the next state
// and the owner's function that carries the transition out. Firing an event moves the state first,
// then runs the row's function (which may fire the next event). An event that has no row for the
// current state is refused: the state stays and nothing runs, and the caller hears of it, so a
// transition the table does not describe can never happen by accident.
//
// No state of its own; the owner keeps each machine's state. Used from the owner's thread only.

#include <initializer_list>
#include <vector>

namespace server {

// The rows of one kind of state machine whose transitions are `Owner`'s member functions.
template <typename State, typename Event, typename Owner, typename... Args>
class TransitionTable {
public:
    using Action = void (Owner::*)(Args...);
    struct Row {
        State from;
        Event event;
        State to;
        Action action; // null: the state changes and nothing else happens
    };

    TransitionTable(std::initializer_list<Row> rows) : rows_(rows) {}

    // Moves `state` by `event` and runs the row's action; false when the table has no such row.
    bool fire(State& state, Event event, Owner& owner, Args... args) const {
        const Row* row = find(state, event);
        if (!row) return false;
        state = row->to;
        if (row->action) (owner.*(row->action))(args...);
        return true;
    }

    const Row* find(State from, Event event) const {
        for (const Row& row : rows_)
            if (row.from == from && row.event == event) return &row;
        return nullptr;
    }

private:
    std::vector<Row> rows_;
};

} // namespace server
