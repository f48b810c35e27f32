/*
 * Presents a flat list of entries as list-model rows: each entry is either a fixed row, whose text
 * comes from the fixedText callback, or a station taken by index from one of the three arrays the
 * Sources callbacks return. SetEntries swaps the entries inside one model reset and rebuilds, for
 * each station kind, a table from array index to row. RowOf looks rows up in that table, so
 * Refresh can signal one row's change without a pass over the list.
 */
#include "windows/main/StationListModel.h"

#include <utility>

namespace wavelux {

StationListModel::StationListModel(Sources sources, QObject* parent)
    : QAbstractListModel(parent)
    , sources_(std::move(sources)) {}

void StationListModel::SetEntries(std::vector<Entry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    // Only these three kinds have a table, so RowsOf never returns null for them.
    for (Kind kind : {Kind::Channel, Kind::Favorite, Kind::MyChannel})
        RowsOf(kind)->clear();
    for (size_t row = 0; row < entries_.size(); ++row) {
        std::vector<int>* rows = RowsOf(entries_[row].kind);
        const int at = entries_[row].index;
        // Fixed rows have no table, and a negative index is not recorded.
        if (!rows || at < 0)
            continue;
        // Each table grows to its highest index, and gaps hold -1; entries [header, Channel 2,
        // Channel 0] give channelRows_ {2, -1, 1}.
        if (size_t(at) >= rows->size())
            rows->resize(size_t(at) + 1, -1);
        (*rows)[size_t(at)] = int(row);
    }
    endResetModel();
}

std::vector<int>* StationListModel::RowsOf(Kind kind) {
    // The non-const overload reuses the const switch and casts the result back, so the
    // kind-to-table mapping is written once.
    return const_cast<std::vector<int>*>(std::as_const(*this).RowsOf(kind));
}

const std::vector<int>* StationListModel::RowsOf(Kind kind) const {
    switch (kind) {
    case Kind::Channel:
        return &channelRows_;
    case Kind::Favorite:
        return &favoriteRows_;
    case Kind::MyChannel:
        return &myChannelRows_;
    default:
        return nullptr;
    }
}

int StationListModel::RowOf(Kind kind, int arrayIndex) const {
    const std::vector<int>* rows = RowsOf(kind);
    // Gives -1 for a fixed kind, a negative or too large index, or an index with no row.
    return rows && arrayIndex >= 0 && size_t(arrayIndex) < rows->size()
               ? (*rows)[size_t(arrayIndex)]
               : -1;
}

void StationListModel::RefreshAll() {
    // An empty list emits nothing, since index(-1) would give an invalid index.
    if (!entries_.empty())
        emit dataChanged(index(0), index(int(entries_.size()) - 1));
}

void StationListModel::Refresh(Kind kind, int arrayIndex) {
    if (const int row = RowOf(kind, arrayIndex); row >= 0)
        emit dataChanged(index(row), index(row));
}

int StationListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant StationListModel::data(const QModelIndex& modelIndex, int role) const {
    if (!modelIndex.isValid() || size_t(modelIndex.row()) >= entries_.size())
        return {};
    const Entry& entry = entries_[size_t(modelIndex.row())];
    if (role == KindRole)
        return int(entry.kind);
    const FChannels* station = nullptr;
    const MyChannels* mine = nullptr;
    switch (entry.kind) {
    case Kind::Channel:
        // The station is read straight from its array by entry.index, so the entries must stay in
        // step with the arrays the callbacks return.
        station = &sources_.channels()[size_t(entry.index)];
        break;
    case Kind::Favorite:
        station = &sources_.favorites()[size_t(entry.index)];
        break;
    case Kind::MyChannel:
        mine = &sources_.myChannels()[size_t(entry.index)];
        break;
    default:
        // Fixed rows answer only the two text roles; every other role is empty for them.
        return role == Qt::DisplayRole || role == TextRole
                   ? QVariant(sources_.fixedText(entry.kind))
                   : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        // My-channel rows have no genre text, no favourite mark and no favourite box.
        return station ? station->data.name : mine->data.name;
    case DescRole:
        return station ? station->data.genre_sait : QString();
    case IconRole:
        return station ? station->picture : mine->picture;
    case SelectedRole:
        return station ? station->styleselected : mine->styleselected;
    case ActiveRole:
        return station ? station->active : mine->active;
    case IzbRole:
        return station ? station->izb : false;
    case HasFavoriteBoxRole:
        return station != nullptr;
    default:
        return {};
    }
}

} // namespace wavelux
