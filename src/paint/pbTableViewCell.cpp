/*
 * Builds a palette cell and hands it out autoreleased, or returns null when init fails.
 */
#include "paint/pbTableViewCell.h"

namespace KELDA {

pbTableViewCell* pbTableViewCell::create() {
    auto* cell = new pbTableViewCell();
    if (!cell->init()) {
        cell->release();
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

}  // namespace KELDA
