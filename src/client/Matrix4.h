// A 4x4 matrix in OpenGL's column-major order, for the renderer's transforms.
// The game's space is left-handed (x right, y up, z forward), as is the view
// space here; Perspective maps it straight to OpenGL's clip space.
#pragma once

#include <array>
#include <cmath>

#include "base/Math.h"

namespace sf {

struct Matrix4 {
    std::array<float, 16> values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) { return values[column * 4 + row]; }
    float at(int row, int column) const { return values[column * 4 + row]; }

    Matrix4 operator*(const Matrix4& other) const {
        Matrix4 product;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += at(row, k) * other.at(k, column);
                product.at(row, column) = sum;
            }
        }
        return product;
    }

    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4 TranslationRotationScale(Vector3 position, Quaternion rotation, Vector3 scale) {
        Matrix4 matrix;
        const Vector3 axes[3] = {rotation * Vector3{1, 0, 0}, rotation * Vector3{0, 1, 0},
                                 rotation * Vector3{0, 0, 1}};
        const float scales[3] = {scale.x, scale.y, scale.z};
        for (int column = 0; column < 3; ++column) {
            matrix.at(0, column) = axes[column].x * scales[column];
            matrix.at(1, column) = axes[column].y * scales[column];
            matrix.at(2, column) = axes[column].z * scales[column];
        }
        matrix.at(0, 3) = position.x;
        matrix.at(1, 3) = position.y;
        matrix.at(2, 3) = position.z;
        return matrix;
    }

    // The inverse of an unscaled camera pose: world to view space.
    static Matrix4 View(Vector3 position, Quaternion rotation) {
        const Vector3 right = rotation * Vector3{1, 0, 0};
        const Vector3 up = rotation * Vector3{0, 1, 0};
        const Vector3 forward = rotation * Vector3{0, 0, 1};
        Matrix4 matrix;
        const Vector3 rows[3] = {right, up, forward};
        for (int row = 0; row < 3; ++row) {
            matrix.at(row, 0) = rows[row].x;
            matrix.at(row, 1) = rows[row].y;
            matrix.at(row, 2) = rows[row].z;
            matrix.at(row, 3) =
                -(rows[row].x * position.x + rows[row].y * position.y + rows[row].z * position.z);
        }
        return matrix;
    }

    // Vertical field of view in degrees; view-space z is the distance in front.
    static Matrix4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
        const float focal = 1.0f / std::tan(fieldOfViewDegrees * 0.5f * 3.14159265f / 180.0f);
        Matrix4 matrix;
        matrix.values.fill(0);
        matrix.at(0, 0) = focal / aspect;
        matrix.at(1, 1) = focal;
        matrix.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
        matrix.at(2, 3) = -2 * farClip * nearClip / (farClip - nearClip);
        matrix.at(3, 2) = 1;
        return matrix;
    }

    // A box of view space (x left..right, y bottom..top, z nearClip..farClip in
    // front) to clip space, without perspective: the sun's view for shadows.
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearClip,
                                float farClip) {
        Matrix4 matrix;
        matrix.at(0, 0) = 2 / (right - left);
        matrix.at(1, 1) = 2 / (top - bottom);
        matrix.at(2, 2) = 2 / (farClip - nearClip);
        matrix.at(0, 3) = -(right + left) / (right - left);
        matrix.at(1, 3) = -(top + bottom) / (top - bottom);
        matrix.at(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
        return matrix;
    }

    // The point moved by this matrix, divided by w.
    Vector3 TransformPoint(Vector3 point) const {
        float out[4];
        for (int row = 0; row < 4; ++row) {
            out[row] = at(row, 0) * point.x + at(row, 1) * point.y + at(row, 2) * point.z + at(row, 3);
        }
        const float w = out[3] != 0 ? out[3] : 1;
        return {out[0] / w, out[1] / w, out[2] / w};
    }

    // Pixels (origin bottom-left) to clip space.
    static Matrix4 PixelOrthographic(float width, float height) {
        Matrix4 matrix;
        matrix.at(0, 0) = 2 / width;
        matrix.at(1, 1) = 2 / height;
        matrix.at(0, 3) = -1;
        matrix.at(1, 3) = -1;
        return matrix;
    }
};

}  // namespace sf
