#include "engine/2d/Node.h"

#if __has_include("engine/renderer/GLProgramState.h")
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#define NODE_HAS_GL_PROGRAM_STATE 1
#endif

namespace engine {

#ifdef NODE_HAS_GL_PROGRAM_STATE
GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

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
    safeRetain(state);
    releaseGLProgramState();
    _glProgramState = state;
}

void Node::releaseGLProgramState() { safeRelease(_glProgramState); }
#else
GLProgram* Node::getGLProgram() const { return nullptr; }
void Node::setGLProgram(GLProgram*) {}
void Node::setGLProgramState(GLProgramState* state) { _glProgramState = state; }
void Node::releaseGLProgramState() { _glProgramState = nullptr; }
#endif

}  // namespace engine
