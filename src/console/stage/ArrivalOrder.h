// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// Items kept in the order they arrived, with row lookups in logarithmic time: appending, taking an item out, the row
// of an item and the item at a row never walk the whole list. Items sit in slots that only grow; a taken item leaves
// an empty slot, and a Fenwick tree over the slots counts the live ones before any slot. The slots are compacted once
// as many are empty as are used, so the work stays proportional to the live items.

#include <QHash>

#include <memory>
#include <vector>

template <typename T> class ArrivalOrder {
public:
    using Item = std::shared_ptr<T>;

    [[nodiscard]] int size() const { return m_live; }

    // Appends the item; returns its row.
    int append(Item item)
    {
        if (m_slots.size() == m_tree.size() - 1)
            rebuild(qMax<size_t>(16, 2 * size_t(m_live) + 1));
        const size_t slot = m_slots.size();
        m_slotOf.insert(item.get(), slot);
        m_slots.push_back(std::move(item));
        add(slot, 1);
        return m_live++;
    }

    // Takes the item out; returns the row it had, -1 when it was not held.
    int take(const T *item)
    {
        const auto found = m_slotOf.constFind(item);
        if (found == m_slotOf.constEnd())
            return -1;
        const size_t slot = *found;
        const int row = prefix(slot) - 1;
        m_slotOf.erase(found);
        m_slots[slot].reset();
        add(slot, -1);
        --m_live;
        if (m_slots.size() - size_t(m_live) > 64 && m_slots.size() > 2 * size_t(m_live))
            rebuild(m_tree.size() - 1);
        return row;
    }

    // The row of the item; -1 when it is not held.
    [[nodiscard]] int rowOf(const T *item) const
    {
        const auto found = m_slotOf.constFind(item);
        return found == m_slotOf.constEnd() ? -1 : prefix(*found) - 1;
    }

    // The item at the row; none outside 0 to size() - 1.
    [[nodiscard]] Item at(int row) const
    {
        if (row < 0 || row >= m_live)
            return {};
        // The lowest slot with row + 1 live slots up to it.
        size_t pos = 0;
        int remaining = row + 1;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < m_tree.size() && m_tree[pos + step] < remaining) {
                pos += step;
                remaining -= m_tree[pos];
            }
        }
        return m_slots[pos]; // slot index pos is tree index pos + 1
    }

    // Calls f(item) for every item, in order.
    template <typename F> void forEach(F &&f) const
    {
        for (const Item &item : m_slots)
            if (item)
                f(item);
    }

    void clear()
    {
        m_slots.clear();
        m_slotOf.clear();
        m_tree.assign(1, 0);
        m_live = 0;
    }

private:
    // Live slots among slots 0 to slot.
    [[nodiscard]] int prefix(size_t slot) const
    {
        int sum = 0;
        for (size_t i = slot + 1; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    void add(size_t slot, int delta)
    {
        for (size_t i = slot + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }
    // Drops the empty slots and makes room for `capacity` slots.
    void rebuild(size_t capacity)
    {
        std::vector<Item> live;
        live.reserve(size_t(m_live));
        for (Item &item : m_slots)
            if (item)
                live.push_back(std::move(item));
        capacity = qMax(capacity, 2 * live.size() + 1);
        m_slots = std::move(live);
        m_slots.reserve(capacity);
        m_tree.assign(capacity + 1, 0);
        m_slotOf.clear();
        m_slotOf.reserve(qsizetype(m_slots.size()));
        for (size_t slot = 0; slot < m_slots.size(); ++slot)
            m_slotOf.insert(m_slots[slot].get(), slot);
        // Linear build: every node, in order, adds its sum to its parent (empty slots carry on the sums too).
        for (size_t i = 1; i < m_tree.size(); ++i) {
            m_tree[i] += i <= m_slots.size() ? 1 : 0;
            const size_t parent = i + (i & (~i + 1));
            if (parent < m_tree.size())
                m_tree[parent] += m_tree[i];
        }
    }

    std::vector<Item> m_slots;
    std::vector<int> m_tree = std::vector<int>(1, 0); // 1-based; m_tree[0] unused
    QHash<const T *, size_t> m_slotOf;
    int m_live = 0;
};
