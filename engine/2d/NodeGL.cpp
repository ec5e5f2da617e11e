/*
 * Keeps a node's retained shader state; a program is never stored itself but reached through the
 * state that wraps it.
 */
#include "engine/2d/Node.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace engine {

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

void Node::setGLProgram(GLProgram* program) {
    if (!program) {
        setGLProgramState(nullptr);
        return;
    }
    if (_glProgramState && _glProgramState->getGLProgram() == program) return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
}

void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState) return;
    // Retained before the old state is released, in case that release drops the last other
    // reference to the new one.
    safeRetain(state);
    releaseGLProgramState();
    _glProgramState = state;
}

void Node::releaseGLProgramState() {
    safeRelease(_glProgramState);
}

}  // namespace engine
