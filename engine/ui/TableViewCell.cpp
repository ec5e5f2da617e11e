/*
 * Creates autoreleased cells, releasing a cell whose init fails and giving null instead.
 */
#include "engine/ui/TableViewCell.h"

namespace engine::extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cell->release();
    return nullptr;
}

}  // namespace engine::extension
