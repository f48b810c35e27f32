#include "windows/main/StationListModel.h"

namespace wavelux {

StationListModel::StationListModel(Sources sources, QObject* parent)
    : QAbstractListModel(parent)
    , sources_(std::move(sources)) {}

void StationListModel::SetEntries(std::vector<Entry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void StationListModel::RefreshAll() {
    if (!entries_.empty())
        emit dataChanged(index(0), index(int(entries_.size()) - 1));
}

void StationListModel::Refresh(Kind kind, int arrayIndex) {
    for (size_t row = 0; row < entries_.size(); ++row)
        if (entries_[row].kind == kind && entries_[row].index == arrayIndex)
            emit dataChanged(index(int(row)), index(int(row)));
}

int StationListModel::rowCount(const QModelIndex& parent) const {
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
        station = &sources_.channels()[size_t(entry.index)];
        break;
    case Kind::Favorite:
        station = &sources_.favorites()[size_t(entry.index)];
        break;
    case Kind::MyChannel:
        mine = &sources_.myChannels()[size_t(entry.index)];
        break;
    default:
        return role == Qt::DisplayRole || role == TextRole
                   ? QVariant(sources_.fixedText(entry.kind))
                   : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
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
