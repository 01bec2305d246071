// A settable hook of a model object: written and called like a std::function member, but one
// pointer wide, so that the many objects that never set it pay eight bytes instead of 32.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

template<typename Signature>
class TFWHook;

// Holds the function in a block of its own, made when a function is set. Copies of a hook
// are copies of its function, as with std::function; Share makes several hooks (the items of
// one list) call one block instead of each holding a copy.
template<typename R, typename... Args>
class TFWHook<R(Args...)>
{
public:
    using Function = std::function<R(Args...)>;

    TFWHook() noexcept = default;
    TFWHook(std::nullptr_t) noexcept {}
    template<typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TFWHook>
                                                     && std::is_constructible_v<Function, F &&>>>
    TFWHook(F &&f)
    {
        set(Function(std::forward<F>(f)));
    }
    TFWHook(const TFWHook &other)
    {
        if (other.m_block)
            set(Function(other.m_block->function));
    }
    TFWHook(TFWHook &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    ~TFWHook() { release(); }

    TFWHook &operator=(const TFWHook &other)
    {
        if (this != &other)
            *this = other.m_block ? Function(other.m_block->function) : Function();
        return *this;
    }
    TFWHook &operator=(TFWHook &&other) noexcept
    {
        if (this != &other) {
            release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    TFWHook &operator=(std::nullptr_t) noexcept
    {
        release();
        return *this;
    }
    template<typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TFWHook>
                                                     && std::is_constructible_v<Function, F &&>>>
    TFWHook &operator=(F &&f)
    {
        // Made before the old one goes, so that a hook may be set to a copy of itself.
        Function next(std::forward<F>(f));
        release();
        set(std::move(next));
        return *this;
    }

    // Makes this hook call the same block as another one (no copy of the function).
    void Share(const TFWHook &other) noexcept
    {
        if (m_block == other.m_block)
            return;
        release();
        m_block = other.m_block;
        if (m_block)
            ++m_block->users;
    }

    explicit operator bool() const noexcept { return m_block != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return m_block == nullptr; }
    R operator()(Args... args) const
    {
        if (!m_block)
            throw std::bad_function_call();
        // The block is held while it runs: the function may reset the hook that called it.
        Block *block = m_block;
        ++block->users;
        struct Hold
        {
            Block *block;
            ~Hold() { TFWHook::drop(block); }
        } hold {block};
        return block->function(std::forward<Args>(args)...);
    }
    // The function as a std::function (empty when none is set).
    operator Function() const { return m_block ? m_block->function : Function(); }

private:
    struct Block
    {
        Function function;
        int users = 1;
    };

    static void drop(Block *block) noexcept
    {
        if (--block->users == 0)
            delete block;
    }
    void set(Function &&f)
    {
        if (f)
            m_block = new Block {std::move(f)};
    }
    void release() noexcept
    {
        if (m_block)
            drop(std::exchange(m_block, nullptr));
    }

    Block *m_block = nullptr;
};
