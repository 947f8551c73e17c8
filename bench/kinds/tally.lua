local function tally(v, w, sum, n, most)
  sum = sum + v * w
  n = n + 1
  if v > most then most = v end
  return sum, n, most
end
local total, count, top = 0.0, 0, 0
for i = 1, 3000000 do
  local v = (i * 37) % 1001
  total, count, top = tally(v, 0.5, total, count, top)
end
print("result " .. (math.floor(total) % 100003 + count + top))
