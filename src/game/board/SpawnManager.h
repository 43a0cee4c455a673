// SpawnManager: the pool of pieces, explosion effects and score labels, and the loader
// of the game's sprite sheets.
//
// Every object it hands out is retained by the pool for the life of the process, so it
// survives being taken off the screen; when its use ends it goes back on a stack of its
// kind (pieces by their type at the time they return, effects by id, labels on one
// stack) and the next request of that kind reuses it. Nothing is destroyed during play;
// clear() (and the destructor) releases everything. A singleton, built on first use.
#pragma once

#include <string>
#include <vector>

#include "game/foundation/CandyKind.h"
#include "game/foundation/Enums.h"

namespace engine {
class Node;
}  // namespace engine
class Board;
class CandySprite;

// A stack of retained objects: capacity 64 at first, growing by 16.
template <class T>
class PoolStack {
public:
    PoolStack() : items(new T*[64]()), capacity(64) {}
    ~PoolStack() { delete[] items; }
    PoolStack(const PoolStack&) = delete;
    PoolStack& operator=(const PoolStack&) = delete;

    void push(T* object) {
        if (count == capacity) {
            T** grown = new T*[capacity + 16]();
            for (int i = 0; i < count; ++i)
                grown[i] = items[i];
            delete[] items;
            items = grown;
            capacity += 16;
        }
        items[count++] = object;
    }
    T* pop() { return count > 0 ? items[--count] : nullptr; }
    int size() const { return count; }

private:
    T** items;
    int capacity;
    int count = 0;
};

class SpawnManager {
public:
    static constexpr int kEffectIds = 20;  // ids 1 to 19
    static const char* const kEffectFiles[kEffectIds];
    static const char* const kSpriteSheets[17];

    static SpawnManager* getInstance();
    // Releases everything and forgets the singleton (the application's shutdown, tests).
    static void destroyInstance();

    // Adds the game's sprite sheets to the frame cache (once, at start-up).
    void preloadResources();

    // A new object of the class for type t, or null for a type outside 1 to 24.
    static CandySprite* createCandySprite(CandyType t);
    // A pooled (or new, retained) piece of kind k, initialised; null for no valid type.
    CandySprite* spawnCandySprite(CandyKind k, int extraValue, Board* board);
    // Puts p back on the stack of its current type.
    void returnCandySprite(CandySprite* p);

    // An effect node for id 1 to 19 (null when the id has no file); tagged nodes carry
    // their id as user data and are retained.
    engine::Node* createEffect(int id, bool tag);
    engine::Node* spawnEffect(int id);
    // Takes back an effect node made by the pool; anything else is ignored.
    void returnEffect(engine::Node* node);
    // The death effect of a piece of kind k shown with animation a, or null.
    engine::Node* spawnCandyExplosionEffect(ExplosionAnimType a, CandyKind k);
    // There is no conversion effect: always null.
    engine::Node* spawnCandyConversionEffect(ConvertTo c, CandyColor color);

    // A score label with the score written with thousands separators, tinted by colour.
    engine::Node* createScoreLabel(int score, CandyColor c);
    engine::Node* spawnScoreLabel(int score, CandyColor c);
    void returnScoreLabel(engine::Node* label);

    // Releases every pooled object.
    void clear();

    int pooledPieces(CandyType t) const { return piecePools[toInt(t)].size(); }
    int pooledEffects(int id) const { return effectPools[id].size(); }
    int pooledLabels() const { return labelPool.size(); }

    // "12,345" for 12345.
    static std::string getCommaString(int value);

private:
    SpawnManager() = default;
    ~SpawnManager();

    static SpawnManager* _instance;
    PoolStack<CandySprite> piecePools[kCandyTypeCount];
    PoolStack<engine::Node> effectPools[kEffectIds];
    PoolStack<engine::Node> labelPool;
    // Every object the pool retained, pooled or in use, released once at destruction.
    std::vector<engine::Node*> owned;
    void own(engine::Node* object);
    void releaseOwned(engine::Node* object);
};
