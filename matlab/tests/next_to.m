function v = next_to(b, toward)
%NEXT_TO  The double next to b toward +Inf or -Inf (C's nextafter).
v = b + sign(toward) * eps(b);
half = b + sign(toward) * eps(b) / 2;  % below a power of two the step is half
if half ~= b && half ~= v
    v = half;
end
end
